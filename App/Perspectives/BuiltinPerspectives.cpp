/*
 * Keeps the fixed table of built-in perspectives, the registry of factories beside it, and the
 * rules for a perspective's tint. Registration checks the identifier against the table, stores the
 * pair in the registry and passes the table's names on to the model; lookups read the registry and
 * may fall back to the row an entry borrows from. The table never changes, while the registry is
 * shared by the whole process and can be replaced or cleared. Tints come from the perspective's
 * own archived colour or from its app area, with the custom perspective tint as the last resort.
 */
#include "App/Perspectives/BuiltinPerspectives.h"

#include "App/ContentTableView/VLIMetadataItemsLayoutManager.h"
#include "TesselBase/TBLoadAction.h"
#include "VellocModel/Objects/VLMPerspective.h"
#include "VellocModel/Perspectives/VLMCustomPerspective.h"
#include "VellocModel/Perspectives/VLMPerspectiveProtocol.h"
#include "VellocModel/Perspectives/VLMAppAreaIdentifier.h"
#include "VellocModel/Perspectives/VLMBuiltinPerspective.h"

#include <QHash>
#include <map>

namespace velloc {

namespace {

// The pair registered for one identifier. Either function may be empty, so test it before calling.
struct Registered {
    SidebarTabViewControllerFactory sidebar;
    ContentViewControllerFactory content;
};

// A function-local static is made on the first call, so the registry exists however early in
// start-up something registers. Pointers into it hold only until the next insert or clear.
QHash<QString, Registered>& registry()
{
    static QHash<QString, Registered> r;
    return r;
}

// The entry an identifier's factories come from: its own registration, else
// the row it borrows its classes from.
const Registered* registeredFor(const QString& identifier, bool sidebar)
{
    // The table decides first: an identifier without a row has no factories, and the row is needed
    // below to find where it borrows from.
    const auto entry = builtinPerspectiveEntryForIdentifier(identifier);
    if (!entry)
        return nullptr;
    // Its own registration counts only if it holds the factory asked for. Sidebar and content are
    // therefore settled separately: if Completed has a sidebar of its own but no content, the
    // sidebar is its own and the content comes from Tags.
    auto it = registry().constFind(identifier);
    if (it != registry().constEnd() && (sidebar ? bool(it->sidebar) : bool(it->content)))
        return &*it;
    if (entry->classesFromIdentifier.isEmpty())
        return nullptr;
    // Borrowing goes one step and no further. Completed without a registration leads to Tags, and
    // the Tags registration is returned as it is, even if the wanted factory in it is empty; the
    // callers then hand on an empty function.
    it = registry().constFind(entry->classesFromIdentifier);
    return it != registry().constEnd() ? &*it : nullptr;
}

} // namespace

// Each row gives identifier, image name, the two class names and the identifier to borrow from,
// where {} means none. The class names are plain text and are not compared with the factories
// registered, so a change of class has to be made in both places.
const std::vector<BuiltinPerspectiveEntry>& builtinPerspectiveTable()
{
    // The image names are those the perspective bar draws glyphs for.
    static const std::vector<BuiltinPerspectiveEntry> table{
        {VLMSidebarTabIdentifierInbox, QStringLiteral("inbox"), QStringLiteral("InboxSidebarTabViewController"),
         QStringLiteral("InboxContentViewController"), {}},
        {VLMSidebarTabIdentifierProjects, QStringLiteral("projects"), QStringLiteral("ProjectsTreeSidebarTabViewController"),
         QStringLiteral("ProjectsContentViewController"), {}},
        {VLMSidebarTabIdentifierTags, QStringLiteral("tags"), QStringLiteral("TagsTreeSidebarTabViewController"),
         QStringLiteral("TagsContentViewController"), {}},
        {VLMSidebarTabIdentifierForecast, QStringLiteral("forecast"), QStringLiteral("ForecastSidebarTabViewController"),
         QStringLiteral("ForecastContentViewController"), {}},
        {VLMSidebarTabIdentifierFlaggedItems, QStringLiteral("flagged"), QStringLiteral("FlaggedItemsSidebarViewController"),
         QStringLiteral("FlaggedItemsContentViewController"), {}},
        {VLMSidebarTabIdentifierNearbyItems, QStringLiteral("nearby"), QStringLiteral("NearbySidebarTabViewController"),
         QStringLiteral("NearbyContentViewController"), {}},
        {VLMSidebarTabIdentifierReview, QStringLiteral("review"), QStringLiteral("ReviewSidebarTabViewController"),
         QStringLiteral("ReviewContentViewController"), {}},
        {VLMSidebarTabIdentifierSearch, QStringLiteral("search"), QStringLiteral("ProjectsTreeSidebarTabViewController"),
         QStringLiteral("SearchContentViewController"), {}},
        {VLMCompletedPerspectiveIdentifier, QStringLiteral("completed"), QStringLiteral("TagsTreeSidebarTabViewController"),
         QStringLiteral("TagsContentViewController"), VLMSidebarTabIdentifierTags},
        {VLMChangedPerspectiveIdentifier, QStringLiteral("changed"), QStringLiteral("TagsTreeSidebarTabViewController"),
         QStringLiteral("TagsContentViewController"), VLMSidebarTabIdentifierTags},
    };
    return table;
}

// A linear search that returns a copy of the row, so the caller's entry does not depend on the
// table.
std::optional<BuiltinPerspectiveEntry> builtinPerspectiveEntryForIdentifier(const QString& identifier)
{
    for (const BuiltinPerspectiveEntry& entry : builtinPerspectiveTable())
        if (entry.identifier == identifier)
            return entry;
    return std::nullopt;
}

QStringList builtinPerspectiveTableIdentifiers()
{
    QStringList ids;
    for (const BuiltinPerspectiveEntry& entry : builtinPerspectiveTable())
        ids << entry.identifier;
    return ids;
}

QString imageNameForBuiltinIdentifier(const QString& identifier)
{
    const auto entry = builtinPerspectiveEntryForIdentifier(identifier);
    return entry ? entry->imageName : QString();
}

// The identifier is checked before anything is stored, so a refused call leaves registry and model
// untouched. The insert replaces both factories at once: registering a sidebar with an empty
// content also drops the content registered before. For a row that borrows, an empty factory
// brings the borrowed one back.
bool registerBuiltinPerspectiveClasses(const QString& identifier, SidebarTabViewControllerFactory sidebar,
                                       ContentViewControllerFactory content)
{
    if (!builtinPerspectiveEntryForIdentifier(identifier))
        return false;
    registry().insert(identifier, Registered{std::move(sidebar), std::move(content)});
    extendModelBuiltinPerspectiveSettings();
    return true;
}

void unregisterAllBuiltinPerspectiveClasses() { registry().clear(); }

// Returns a copy of the function, so a caller can keep and call it after the registry has changed.
// The content lookup below does the same.
SidebarTabViewControllerFactory sidebarViewControllerClassForBuiltinIdentifier(const QString& identifier)
{
    const Registered* r = registeredFor(identifier, true);
    return r ? r->sidebar : SidebarTabViewControllerFactory();
}

ContentViewControllerFactory contentViewControllerClassForBuiltinIdentifier(const QString& identifier)
{
    const Registered* r = registeredFor(identifier, false);
    return r ? r->content : ContentViewControllerFactory();
}

void extendModelBuiltinPerspectiveSettings()
{
    // The model keeps the names (its tabs show the image; logs name the
    // classes); the typed factories stay here, where their types are known.
    // Completed and Changed are custom perspectives to the model, which
    // ignores identifiers that are not its tabs.
    std::map<QString, VLMBuiltinPerspectiveExtension> extensions;
    // Hands over the entire table each time, though a registration concerns one identifier: the
    // rows are constant, so repeating the call passes the same names.
    for (const BuiltinPerspectiveEntry& entry : builtinPerspectiveTable()) {
        VLMBuiltinPerspectiveExtension e;
        e.imageName = entry.imageName;
        e.sidebarViewControllerClass = entry.sidebarViewControllerClass;
        e.contentViewControllerClass = entry.contentViewControllerClass;
        extensions.emplace(entry.identifier, std::move(e));
    }
    VLMBuiltinPerspective::extendBuiltinPerspectiveSettings(extensions);
}

// ---- colours ----

namespace {
// Wraps the bare enum value in the identifier type that the layout manager's tint lookup expects.
QColor areaTint(VLMAppAreaIdentifier::Value area)
{
    return VLIMetadataItemsLayoutManager::tintColorForAppAreaIdentifier(VLMAppAreaIdentifier(area));
}
} // namespace

// The static is filled on the first call and copied out afterwards, so the area's tint is looked
// up once per process and a later change at its source is not picked up. The other tints below
// work in the same way.
QColor VLIPerspectiveColors::customPerspectiveTintColor()
{
    static const QColor c = areaTint(VLMAppAreaIdentifier::CustomPerspective);
    return c;
}
QColor VLIPerspectiveColors::flaggedTintColor()
{
    static const QColor c = areaTint(VLMAppAreaIdentifier::Flagged);
    return c;
}
QColor VLIPerspectiveColors::forecastTintColor()
{
    static const QColor c = areaTint(VLMAppAreaIdentifier::Forecast);
    return c;
}
QColor VLIPerspectiveColors::inboxTintColor()
{
    static const QColor c = areaTint(VLMAppAreaIdentifier::Inbox);
    return c;
}
QColor VLIPerspectiveColors::projectsTintColor()
{
    static const QColor c = areaTint(VLMAppAreaIdentifier::Projects);
    return c;
}
QColor VLIPerspectiveColors::reviewTintColor()
{
    static const QColor c = areaTint(VLMAppAreaIdentifier::Review);
    return c;
}
QColor VLIPerspectiveColors::tagsTintColor()
{
    static const QColor c = areaTint(VLMAppAreaIdentifier::Tags);
    return c;
}
QColor VLIPerspectiveColors::nearbyTintColor()
{
    static const QColor c = areaTint(VLMAppAreaIdentifier::Nearby);
    return c;
}

QColor perspectiveTintColorForCustomPerspectiveSettings(const QString& archivedTintColor)
{
    // An unparsed string gives an empty optional, which must be tested before its components are
    // read.
    const auto parsed = VLMPerspective::tintColorFromArchivedString(archivedTintColor);
    if (!parsed)
        return VLIPerspectiveColors::customPerspectiveTintColor();
    // Components of 1, 0, 0 and 0.5 make a half-transparent red. An alpha outside 0 to 1, such as
    // 2, makes fromRgbF return an invalid colour, and the next line then answers with the custom
    // perspective tint instead.
    QColor color = QColor::fromRgbF(float(parsed->red), float(parsed->green), float(parsed->blue), float(parsed->alpha));
    return color.isValid() ? color : VLIPerspectiveColors::customPerspectiveTintColor();
}

namespace {
// The model object behind a custom perspective, or null for a null pointer, a built-in perspective
// or a custom one of another class. Callers can therefore pass in any perspective and test just
// the result.
VLMPerspective* customObjectOf(VLMPerspectiveProtocol* perspective)
{
    auto* custom = perspective && perspective->isCustom() ? dynamic_cast<VLMCustomPerspective*>(perspective) : nullptr;
    return custom ? custom->perspective() : nullptr;
}
} // namespace

QColor perspectiveTintColor(VLMPerspectiveProtocol* perspective)
{
    if (!perspective)
        return VLIPerspectiveColors::customPerspectiveTintColor();
    // The custom object is tried before the area, so a custom perspective that also reports an
    // area still shows its own colour. One without a model object goes on to the area test like a
    // built-in one.
    if (VLMPerspective* custom = customObjectOf(perspective))
        return perspectiveTintColorForCustomPerspectiveSettings(custom->archivedTintColor());
    if (const auto area = perspective->appAreaIdentifier())
        return VLIMetadataItemsLayoutManager::tintColorForAppAreaIdentifier(*area);
    return VLIPerspectiveColors::customPerspectiveTintColor();
}

// A null perspective and a built-in one both give a null object here and so answer false.
bool perspectiveHasCustomSearchString(VLMPerspectiveProtocol* perspective)
{
    VLMPerspective* custom = customObjectOf(perspective);
    return custom && !custom->v2SearchFilter().isEmpty();
}

} // namespace velloc

// Gives the model the image and class names at load, without waiting for a factory to be
// registered.
TB_LOAD_ACTION(BuiltinPerspectiveTable) { velloc::extendModelBuiltinPerspectiveSettings(); }
