#pragma once
// The current theme's colours and metrics, and the one place views hear that
// the theme is about to change and has changed.
//
// Its lists: VLIThemedAppearance.plist of the palette the current drawing
// appearance picks (":/Themes/Dark", or ":/Themes/Black" while the dark-black
// colour theme is current; none in the light appearance), then the default
// theme's VLIDefaultThemedAppearance.plist and VLIAppearance.plist. Views
// read colours with colorForKeyPath().
//
// It is the theme coordinator's colour-palette delegate: before a change of
// the interface style every client hears themedAppearanceWillChange, after it
// (with the palette folder resolved afresh) themedAppearanceDidChange; a
// change of the desktop's own appearance brings the did-change only. Clients
// are held weakly: one that goes away is dropped. Block registrations live as
// long as their token.

#include "App/Theme/VLIDefaultThemedAppearance.h"
#include "App/Theme/VLIThemeCoordinator.h"
#include "Platform/Error.h"
#include "Platform/ObservationToken.h"

#include <QUrl>
#include <QVariantMap>
#include <functional>

namespace velloc {

class VLIThemedAppearance;

// Both messages are optional (the defaults do nothing). A client that is
// destroyed is dropped from the client table.
class VLIThemedAppearanceClient {
public:
    VLIThemedAppearanceClient() = default;
    VLIThemedAppearanceClient(const VLIThemedAppearanceClient&) {}
    VLIThemedAppearanceClient& operator=(const VLIThemedAppearanceClient&) { return *this; }
    virtual ~VLIThemedAppearanceClient();
    virtual void themedAppearanceWillChange(VLIThemedAppearance* /*appearance*/) {}
    virtual void themedAppearanceDidChange(VLIThemedAppearance* /*appearance*/) {}
};

class VLIThemedAppearance : public VLIDefaultThemedAppearance, public VLIThemeCoordinatorDelegate {
public:
    using Block = std::function<void(VLIThemedAppearance* appearance)>;

    // The shared instance; also makes it the shared coordinator's
    // colour-palette delegate (nothing changes when it is already).
    static VLIThemedAppearance* appearance();

    // Registering a client twice leaves one entry.
    static void addThemedAppearanceClient(VLIThemedAppearanceClient* client);
    static void removeThemedAppearanceClient(VLIThemedAppearanceClient* client);
    // Either block may be empty. Resetting or dropping the token removes the
    // registration and frees what the blocks hold.
    [[nodiscard]] static platform::ObservationToken addThemedAppearanceWillChangeBlock(Block willChange, Block didChange);
    // Clients and live block registrations (diagnostics and tests).
    static int clientCount();

    // ---- themes as property lists (for theme export and import) ----
    // The current themed appearance as a property list.
    static QVariantMap currentPropertyListRepresentation();
    // Whether the theme folder's VLIThemedAppearance.plist exists, can be read
    // and holds values of the right types; else the error (the theme domain
    // and -3, "Missing color palette property list", for a missing or unreadable list).
    static bool validatePropertyListValuesForThemeURL(const QUrl& themeURL, platform::Error* outError = nullptr);
    // The missing and unknown keys of a palette list, measured against the default theme.
    static QVariantMap invalidKeysInPropertyList(const QVariantMap& propertyList);
    // Writes VLIThemedAppearance.plist into the theme folder (XML, atomically).
    static bool writeImportedPropertyListRepresentation(const QVariantMap& propertyList, const QUrl& themeURL,
                                                        platform::Error* outError = nullptr);

    // VLIThemeCoordinatorDelegate
    void themeColorPaletteWillChangeWithTheme(VLIThemeCoordinator* theme) override;
    void themeColorPaletteDidChangeWithTheme(VLIThemeCoordinator* theme) override;

protected:
    friend class TAAppearance;
    VLIThemedAppearance();
    QString directoryForSwitchablePropertyList() const override;

private:
    static void fanOut(int phase);
};

} // namespace velloc
