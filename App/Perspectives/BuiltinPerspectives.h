#pragma once
// The application's side of the built-in perspectives: per built-in
// identifier the image the perspective is drawn with and the two view
// controller classes a window makes for it (its sidebar tab's controller and
// its content pane's). The table is fixed; the classes are registered once at
// start (the composition root registers the real ones, tests what they need)
// and handed, with the image names, to the model's built-in settings.
//
// Completed and Changed show the Tags classes: until classes are registered
// for them on their own, they answer whatever Tags has.

#include <QColor>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class VLMPerspectiveProtocol;
class VLMXMLDataStore;

namespace velloc {

class ContentViewController;
class DocumentWindowController;
class SidebarTab;
class SidebarTabViewController;

using SidebarTabViewControllerFactory =
    std::function<std::unique_ptr<SidebarTabViewController>(SidebarTab* owner, VLMXMLDataStore* store)>;
using ContentViewControllerFactory = std::function<std::unique_ptr<ContentViewController>(
    const QString& identifier, DocumentWindowController*, SidebarTabViewController*, VLMPerspectiveProtocol*)>;

// One row of the table.
struct BuiltinPerspectiveEntry {
    QString identifier;
    QString imageName;                   // "Image": the name the perspective bar draws
    QString sidebarViewControllerClass;  // "SidebarViewControllerClass" (the class's name, for logs)
    QString contentViewControllerClass;  // "ContentViewControllerClass"
    // Where the factories come from when none were registered for this
    // identifier itself (Completed and Changed: Tags); empty: nowhere else.
    QString classesFromIdentifier;
};

// The table, in its order: Inbox, Projects, Tags, Forecast, Flagged, Nearby,
// Review, Search, Completed, Changed.
const std::vector<BuiltinPerspectiveEntry>& builtinPerspectiveTable();
// The row of an identifier; none for one that is not in the table.
std::optional<BuiltinPerspectiveEntry> builtinPerspectiveEntryForIdentifier(const QString& identifier);
QStringList builtinPerspectiveTableIdentifiers();
// The image name of a built-in identifier; empty for another.
QString imageNameForBuiltinIdentifier(const QString& identifier);

// Registers the classes of one built-in identifier (an identifier not in the
// table is refused: false) and hands the row to the model
// (VLMBuiltinPerspective::extendBuiltinPerspectiveSettings). Registering again
// replaces the factories; an empty factory removes that one.
bool registerBuiltinPerspectiveClasses(const QString& identifier, SidebarTabViewControllerFactory sidebar,
                                       ContentViewControllerFactory content);
// Forgets every registered class (tests); the image names stay with the model.
void unregisterAllBuiltinPerspectiveClasses();

// The factories of a built-in identifier; an empty function when there is none.
SidebarTabViewControllerFactory sidebarViewControllerClassForBuiltinIdentifier(const QString& identifier);
ContentViewControllerFactory contentViewControllerClassForBuiltinIdentifier(const QString& identifier);

// Hands the image and class names of every row to the model. Runs once at
// start by itself (a load action); safe to call again.
void extendModelBuiltinPerspectiveSettings();

// ---- what the application shows of any perspective ----

// The tint of each area, made once and kept; never invalid.
class VLIPerspectiveColors {
public:
    static QColor customPerspectiveTintColor();
    static QColor flaggedTintColor();
    static QColor forecastTintColor();
    static QColor inboxTintColor();
    static QColor projectsTintColor();
    static QColor reviewTintColor();
    static QColor tagsTintColor();
    static QColor nearbyTintColor();
};

// A custom perspective's tint from its archived tint colour ("r g b a", each
// 0–1): the custom perspective tint when it is empty or does not parse.
QColor perspectiveTintColorForCustomPerspectiveSettings(const QString& archivedTintColor);
// A perspective's tint: a built-in one's area's, a custom one's own (above).
QColor perspectiveTintColor(VLMPerspectiveProtocol* perspective);
// A custom perspective with a search text of its own; never a built-in one.
bool perspectiveHasCustomSearchString(VLMPerspectiveProtocol* perspective);

} // namespace velloc
