// The document window controller's perspectives: which ones the window can
// show, switching between them (from the perspective bar, the menu and its
// keys), what the content pane shows for each, and the navigation steps a
// switch records.

#include "App/DocumentWindowController.h"

#include "App/ContentTableView/VLIOutlineViewController.h"
#include "App/SidebarViewController.h"
#include "App/DocumentSplitViewController.h"
#include "PlatformUI/Popover.h" // before DocumentWindow.h, which keeps a QPointer to one
#include "App/DocumentWindow.h"
#include "App/PerspectiveBarViewController.h"
#include "PlatformUI/Menu.h"
#include "PlatformUI/MenuDescription.h"
#include "PlatformUI/Window.h"
#include "VellocModel/Perspectives/VLMAppAreaIdentifier.h"
#include "VellocModel/Perspectives/VLMBuiltinPerspective.h"
#include "VellocModel/Perspectives/VLMCustomPerspective.h"
#include "VellocModel/Perspectives/VLMPerspectiveWrapper.h"
#include "VellocModel/Perspectives/VLMPerspectivesController.h"

#include <QStackedWidget>

namespace velloc {

// Built-in perspectives come first, in the controller's order, then the database's custom ones in
// the wrapper's order. A window whose editing context has no wrapper lists the built-in ones
// alone.
QStringList DocumentWindowController::availablePerspectiveIdentifiers() const
{
    QStringList identifiers = VLMPerspectivesController::builtInPerspectiveIdentifiers();
    if (VLMPerspectiveWrapper* wrapper = VLMPerspectiveWrapper::perspectiveWrapperForEditingContext(editingContext_))
        for (VLMCustomPerspective* custom : wrapper->customPerspectives())
            identifiers.append(custom->identifier());
    return identifiers;
}

// A built-in identifier is accepted without asking the database, so a window with no perspective
// wrapper can still show those. A custom one counts only while the wrapper finds it, so a deleted
// custom perspective starts to answer false here, which is what the state code relies on to drop
// its entries.
bool DocumentWindowController::hasPerspectiveWithIdentifier(const QString& identifier) const
{
    if (identifier.isEmpty())
        return false;
    if (VLMBuiltinPerspective::isBuiltInPerspectiveIdentifier(identifier))
        return true;
    VLMPerspectiveWrapper* wrapper = VLMPerspectiveWrapper::perspectiveWrapperForEditingContext(editingContext_);
    return wrapper && wrapper->perspectiveForKey(identifier) != nullptr;
}

// Returns an empty string for an identifier that is neither built in nor found in the wrapper.
QString DocumentWindowController::perspectiveNameForIdentifier(const QString& identifier) const
{
    if (VLMBuiltinPerspective::isBuiltInPerspectiveIdentifier(identifier))
        return VLMBuiltinPerspective::tabTitleForBuiltinIdentifier(identifier);
    if (VLMPerspectiveWrapper* wrapper = VLMPerspectiveWrapper::perspectiveWrapperForEditingContext(editingContext_))
        if (VLMPerspectiveProtocol* perspective = wrapper->perspectiveForKey(identifier))
            return perspective->name();
    return {};
}

// The result tells whether the window can show the perspective, not whether anything changed:
// asking for the one already active returns true without a switch, and false means it is unknown.
// The second argument has no effect.
bool DocumentWindowController::switchToPerspectiveWithIdentifier(const QString& requested, bool /*updateWindowFrame*/)
{
    // Mapping comes before the check, so an old identifier is judged by its current one. If "a"
    // maps to "b" and "b" is active, the request for "a" returns true and switches nothing.
    const QString identifier = VLMPerspectiveWrapper::currentIdentifierForLegacyIdentifier(requested);
    if (!hasPerspectiveWithIdentifier(identifier))
        return false;
    if (identifier != activePerspectiveIdentifier_) {
        // The place being left can be gone back to.
        recordNavigationHistoryIfChanged();
        // This has to follow the history call above, which records the place being left; after it
        // the active identifier may already be the new one.
        activatePerspective(identifier);
        cleanUpInactivePerspectivePersistedStateOverrides();
    }
    // Layout is brought up to date even when the perspective was already active.
    if (auto* documentWindow = isWindowLoaded() ? qobject_cast<DocumentWindow*>(window()) : nullptr)
        documentWindow->layoutIfNeeded();
    return true;
}

void DocumentWindowController::activatePerspective(const QString& identifier)
{
    // The sidebar runs the switch and tells the window (sidebarTabDidBecomeActive).
    if (sidebar_) {
        sidebar_->switchToTabWithIdentifier(identifier);
        // The active identifier is not assigned on this path; that is left to the sidebar's report
        // back.
        return;
    }
    // Without a database there is nothing to show but the perspective's name.
    willChangeValueForKey(DocumentWindowControllerActivePerspectiveIdentifierKey);
    // The assignment sits between the will-change and did-change calls so that observers of the
    // key are told around the actual change.
    activePerspectiveIdentifier_ = identifier;
    didChangeValueForKey(DocumentWindowControllerActivePerspectiveIdentifierKey);
    if (DocumentSplitViewController* split = isWindowLoaded() ? splitViewController() : nullptr) {
        split->setActiveTabHasSidebarContent(std::nullopt);
        split->sidebarTabDidBecomeActive(identifier);
        if (PerspectiveBarViewController* bar = split->perspectiveBarViewController())
            bar->setActivePerspectiveIdentifier(identifier);
    }
    viewStateDidChange();
    needsWindowTitleUpdate();
    recordNavigation();
}

void DocumentWindowController::recordNavigation()
{
    // With no active perspective there is no place to go back to, so no step is recorded.
    if (activePerspectiveIdentifier_.isEmpty())
        return;
    updateNavigationHistory();
}

void DocumentWindowController::registerPerspectiveActions()
{
    addActionHandler(showPerspectiveAction(), [this](QObject* sender) {
        auto* item = qobject_cast<platform::MenuItem*>(sender);
        const QVariant identifier = item ? item->representedObject() : QVariant();
        // The type is tested rather than converted, because a QVariant holding the number 3 would
        // otherwise turn into the string "3". A sender that is not a menu item leaves the variant
        // invalid and ends here too.
        if (identifier.typeId() == QMetaType::QString)
            switchToPerspectiveWithIdentifier(identifier.toString(), false);
    });
}

bool DocumentWindowController::validateMenuItem(platform::MenuItem* item)
{
    if (item->action() == showPerspectiveAction()) {
        const QVariant identifier = item->representedObject();
        const bool known = identifier.typeId() == QMetaType::QString && hasPerspectiveWithIdentifier(identifier.toString());
        // The mark is written on each validation, so the item of a perspective that was left loses
        // it.
        item->setState(known && identifier.toString() == activePerspectiveIdentifier_ ? platform::ControlState::On
                                                                                       : platform::ControlState::Off);
        return known;
    }
    // An empty optional means the command code does not know the item, and the base class decides.
    // A contained false is a final answer.
    if (const std::optional<bool> enabled = validateCommandMenuItem(item))
        return *enabled;
    return DocumentWindowControllerBase::validateMenuItem(item);
}

QList<platform::MenuItemDescription> DocumentWindowController::perspectiveMenuItemDescriptions()
{
    // The tabs a person switches between, on Ctrl+1 to Ctrl+7 in tab order.
    QList<platform::MenuItemDescription> items;
    int key = 1;
    for (const QString& identifier : VLMPerspectivesController::builtInPerspectiveIdentifiers()) {
        // Search is skipped before the key is counted, so it leaves no gap: with Search third in
        // the list, the fourth perspective gets key 3.
        if (identifier == VLMSidebarTabIdentifierSearch)
            continue;
        auto item = platform::MenuItemDescription::item(VLMBuiltinPerspective::tabTitleForBuiltinIdentifier(identifier),
                                                        showPerspectiveAction(), QString::number(key++));
        // Both the action handler and validateMenuItem() read this back as a string to learn which
        // perspective the item stands for.
        item.representedObject = identifier;
        item.identifier = QStringLiteral("perspective.") + identifier;
        items.append(item);
    }
    return items;
}

// ---- the tab trees' owner ----

VLMBindingPoint DocumentWindowController::tabTreeControllerFocusedObjectsBindingPoint(VLMTabTreeController*)
{
    return VLMBindingPoint::source(this, DocumentWindowControllerEffectiveFocusedObjectsKey);
}

bool DocumentWindowController::tabTreeControllerShouldSkipRebuildingTree(VLMTabTreeController*)
{
    return windowIsClosing_ || appIsTerminating_;
}

VLMXMLDataStore* DocumentWindowController::treeControllerDataStore(VLMTreeController*) { return store_; }

void DocumentWindowController::projectsTabTreeControllerPerformWithoutAnimation(VLMProjectsTabTreeController*,
                                                                                std::function<void()> block)
{
    // The block runs with animation off for all outline controllers, not just the one behind the
    // calling tree.
    VLIOutlineViewController::performWithoutAnimationForAllControllers(block);
}

} // namespace velloc
