/*
 * Tells registered clients when the theme is about to change and when it has changed, and picks
 * the palette folder that the shared appearance reads. The coordinator calls the two delegate
 * methods, and both end in fanOut(), which walks a copy of one process-wide client table. Plain
 * clients and block pairs share that table; block pairs are also owned by a second list until
 * their token goes. The property list methods at the end check, describe and write a theme's list,
 * mostly through TAAppearancePropertyListCoder.
 */
#include "App/Theme/VLIThemedAppearance.h"

#include "App/Extensions/PropertyListDictionaryWriting.h"
#include "App/Theme/VLIThemeErrorConstants.h"
#include "App/Tr.h"
#include "TesselAppKit/TAAppearanceMode.h"
#include "TesselAppKit/TAAppearancePropertyListCoder.h"
#include "VellocUI/VLUIColor.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace velloc {

namespace {

// A block registration: answers both messages with its blocks.
class BlockHelper : public VLIThemedAppearanceClient {
public:
    BlockHelper(VLIThemedAppearance::Block willChange, VLIThemedAppearance::Block didChange)
        : willChangeBlock(std::move(willChange))
        , didChangeBlock(std::move(didChange))
    {
    }
    void themedAppearanceWillChange(VLIThemedAppearance* appearance) override
    {
        // Calling an empty std::function throws std::bad_function_call, so the test is what lets a
        // registration leave out either block.
        if (willChangeBlock)
            willChangeBlock(appearance);
    }
    void themedAppearanceDidChange(VLIThemedAppearance* appearance) override
    {
        if (didChangeBlock)
            didChangeBlock(appearance);
    }

    VLIThemedAppearance::Block willChangeBlock;
    VLIThemedAppearance::Block didChangeBlock;
};

// Members are not owned: a client leaves the table when it is destroyed.
// Both kept for the process: a client may go away during exit.
std::vector<VLIThemedAppearanceClient*>& clientTable()
{
    static auto* const table = new std::vector<VLIThemedAppearanceClient*>;
    return *table;
}

// The block registrations, alive until their token goes.
std::vector<std::shared_ptr<BlockHelper>>& registrations()
{
    static auto* const array = new std::vector<std::shared_ptr<BlockHelper>>;
    return *array;
}

// fanOut() uses this to find out whether a pointer from its copy is still in the table. The
// pointer is only compared, never followed, so it may belong to a client that has been destroyed.
bool isRegistered(VLIThemedAppearanceClient* client)
{
    const auto& table = clientTable();
    return std::find(table.begin(), table.end(), client) != table.end();
}

QString directoryOf(const QUrl& url) { return url.isLocalFile() ? url.toLocalFile() : url.toString(); }

} // namespace

VLIThemedAppearanceClient::~VLIThemedAppearanceClient() { VLIThemedAppearance::removeThemedAppearanceClient(this); }

VLIThemedAppearance::VLIThemedAppearance() : VLIDefaultThemedAppearance(QStringList{QStringLiteral("VLIThemedAppearance")}) {}

VLIThemedAppearance* VLIThemedAppearance::appearance()
{
    VLIThemedAppearance* shared = appearanceForClass<VLIThemedAppearance>();
    VLIThemeCoordinator* coordinator = VLIThemeCoordinator::sharedCoordinator();
    if (coordinator->colorPaletteDelegate() != shared) {
        coordinator->setColorPaletteDelegate(shared);
        // A new coordinator set the application's appearance without telling anyone.
        shared->invalidateDirectoryURLForSwitchablePlist();
    }
    return shared;
}

QString VLIThemedAppearance::directoryForSwitchablePropertyList() const
{
    // An empty folder name stands for no palette list, so in a light appearance the default lists
    // alone supply the values.
    if (TAAppearanceMode::currentDrawingAppearance() != TAAppearanceName::Dark)
        return {};
    const QString palette = VLUIColor::currentTheme() == VLUIColor::darkBlackTheme() ? QStringLiteral("Black") : QStringLiteral("Dark");
    return builtInThemesDirectory() + QLatin1Char('/') + palette;
}

void VLIThemedAppearance::addThemedAppearanceClient(VLIThemedAppearanceClient* client)
{
    // The null check and the lookup keep null and duplicate entries out of the table, so fanOut()
    // calls a client at most once per pass.
    if (client && !isRegistered(client))
        clientTable().push_back(client);
}

void VLIThemedAppearance::removeThemedAppearanceClient(VLIThemedAppearanceClient* client) { std::erase(clientTable(), client); }

platform::ObservationToken VLIThemedAppearance::addThemedAppearanceWillChangeBlock(Block willChange, Block didChange)
{
    auto helper = std::make_shared<BlockHelper>(std::move(willChange), std::move(didChange));
    registrations().push_back(helper);
    addThemedAppearanceClient(helper.get());
    // The token holds only a weak pointer, so registrations() stays the one lasting owner, and
    // running the removal after the helper is gone does nothing.
    std::weak_ptr<BlockHelper> weak = helper;
    return platform::ObservationToken([weak] {
        if (auto helper = weak.lock()) {
            removeThemedAppearanceClient(helper.get());
            std::erase(registrations(), helper);
        }
    });
}

int VLIThemedAppearance::clientCount() { return int(clientTable().size()); }

void VLIThemedAppearance::fanOut(int phase)
{
    // Phase 0 sends the will-change message and phase 1 the did-change one; other values are
    // ignored.
    if (phase != 0 && phase != 1)
        return;
    VLIThemedAppearance* shared = appearance();
    // A copy: clients may come and go from inside a callback. One added
    // during the pass waits for the next; one removed (or destroyed) during
    // it is not called.
    const std::vector<VLIThemedAppearanceClient*> clients = clientTable();
    // With A, B and C registered, suppose A's callback destroys B and adds D. The copy still lists
    // A, B and C; B fails isRegistered() and is skipped, C is called, and D waits for the next
    // pass.
    for (VLIThemedAppearanceClient* client : clients) {
        if (!isRegistered(client))
            continue;
        // A block registration stays alive while its blocks run, even when one resets its token.
        std::shared_ptr<BlockHelper> keepAlive;
        for (const auto& helper : registrations())
            if (helper.get() == client)
                keepAlive = helper;
        if (phase == 0)
            client->themedAppearanceWillChange(shared);
        else
            client->themedAppearanceDidChange(shared);
    }
}

void VLIThemedAppearance::themeColorPaletteWillChangeWithTheme(VLIThemeCoordinator*) { fanOut(0); }

void VLIThemedAppearance::themeColorPaletteDidChangeWithTheme(VLIThemeCoordinator*)
{
    // The folder is invalidated before the clients hear, so colours they read in the callback come
    // from the new palette.
    appearance()->invalidateDirectoryURLForSwitchablePlist();
    fanOut(1);
}

// ---- themes as property lists ----------------------------------------------------------------

QVariantMap VLIThemedAppearance::currentPropertyListRepresentation()
{
    return TAAppearancePropertyListCoder(appearance()).propertyList();
}

bool VLIThemedAppearance::validatePropertyListValuesForThemeURL(const QUrl& themeURL, platform::Error* outError)
{
    platform::Error readError;
    // The list is checked through a separate appearance object. Null means it could not be loaded,
    // and readError then tells a missing file from other failures.
    const auto validating = appearanceForValidatingPropertyListInDirectory<VLIThemedAppearance>(directoryOf(themeURL), &readError);
    if (!validating) {
        const bool missing = readError.is(platform::CocoaErrorDomain, platform::FileReadNoSuchFileError);
        platform::Error error(VLIThemeErrorConstants::domain(), VLIThemeErrorConstants::malformedStyleFileErrorCode,
                              {{platform::LocalizedDescriptionKey,
                                missing ? Tr::tr("Missing color palette property list")
                                        : Tr::tr("The color palette property list of the style cannot be read.")}});
        // A missing file is reported by itself; other read failures have the same code but carry
        // the original error underneath.
        return platform::setError(outError, missing ? error : error.withUnderlyingError(readError));
    }
    return TAAppearancePropertyListCoder(validating.get()).validatePropertyListValuesWithError(outError);
}

QVariantMap VLIThemedAppearance::invalidKeysInPropertyList(const QVariantMap& propertyList)
{
    return TAAppearancePropertyListCoder(appearanceForClass<VLIDefaultThemedAppearance>()).invalidKeysInPropertyList(propertyList);
}

bool VLIThemedAppearance::writeImportedPropertyListRepresentation(const QVariantMap& propertyList, const QUrl& themeURL,
                                                                  platform::Error* outError)
{
    // The file name matches the list name that the constructor gives to the base class, so the two
    // must change together.
    const QString path = directoryOf(themeURL) + QStringLiteral("/VLIThemedAppearance.plist");
    return writePropertyListAtomicallyToURL(propertyList, QUrl::fromLocalFile(path), outError);
}

} // namespace velloc
