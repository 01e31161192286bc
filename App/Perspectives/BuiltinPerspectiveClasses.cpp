/*
 * Fills the built-in perspective table with factories that make the application's sidebar
 * controllers and content panes. Small templates turn a class into a factory, and registerIfNone
 * files the pair under an identifier unless the table already answers with one. Nothing is built
 * here: a controller comes into being when a window later calls its factory. The same entry point
 * also gives SidebarTab the factories for custom perspectives and SidebarViewController the
 * builder of its menus, each guarded by its own check so that what was set earlier stays.
 */
#include "App/Perspectives/BuiltinPerspectiveClasses.h"

#include "App/ContentControllers/ContentViewControllers.h"
#include "App/ContentControllers/ReviewContentViewController.h"
#include "App/ContentTableView/PlatformTreeControllerMenus.h"
#include "App/Perspectives/BuiltinPerspectives.h"
#include "App/DocumentWindowController.h"
#include "App/SidebarViewController.h"
#include "App/Tabs/SidebarOutlineView.h"
#include "App/Tabs/SidebarTab.h"
#include "App/Tabs/SidebarTabViewController.h"
#include "App/Tabs/Tree/TabTreeControllerExtensions.h"
#include "PlatformUI/Menu.h"
#include "PlatformUI/Window.h"
#include "VellocModel/Trees/VLMTabTreeController.h"
#include "App/Tabs/Tree/InboxSidebarTabViewController.h"
#include "App/Tabs/Tree/ProjectsTreeSidebarTabViewController.h"
#include "App/Tabs/Tree/ReviewSidebarTabViewController.h"
#include "App/Tabs/Tree/TagsTreeSidebarTabViewController.h"
#include "VellocModel/Perspectives/VLMAppAreaIdentifier.h"

#include <QWidget>

namespace velloc {

namespace {

// The sidebar of a perspective whose own sidebar is not there yet: nothing
// to show, so the window keeps the keyboard in the content pane.
class UnavailableSidebarTabViewController final : public SidebarTabViewController {
public:
    // One class stands in for several perspectives, so the identifier comes from the factory and
    // is kept; both identifier() and appAreaIdentifier() answer from it.
    UnavailableSidebarTabViewController(SidebarTab* owner, VLMXMLDataStore* store, QString identifier)
        : SidebarTabViewController(owner, store)
        , identifier_(std::move(identifier))
    {
    }
    QString identifier() const override { return identifier_; }
    // An identifier that names no area gives an empty optional, and value_or then supplies
    // Projects, so callers get a usable area in either case.
    VLMAppAreaIdentifier appAreaIdentifier() const override
    {
        // Search has no area of its own: it searches the whole database (Projects).
        return VLMAppAreaIdentifier::fromBuiltInPerspectiveRawValue(identifier_).value_or(VLMAppAreaIdentifier(VLMAppAreaIdentifier::Projects));
    }
    bool hasSidebarContent() const override { return false; }

protected:
    // An empty widget rather than null, so the tab has a view even with nothing to show.
    QWidget* loadView() override { return new QWidget; }

private:
    QString identifier_;
};

// Sidebar must derive from SidebarTabViewController and be constructible from (owner, store). The
// class is fixed at compile time, so the lambda captures nothing and can be kept for as long as
// the registry likes.
template <typename Sidebar>
SidebarTabViewControllerFactory sidebarClass()
{
    return [](SidebarTab* owner, VLMXMLDataStore* store) -> std::unique_ptr<SidebarTabViewController> {
        return std::make_unique<Sidebar>(owner, store);
    };
}

// The identifier is captured by value because the factory is stored in the registry and runs long
// after this call has returned; a captured reference would dangle by then.
SidebarTabViewControllerFactory unavailableSidebarClass(const QString& identifier)
{
    return [identifier](SidebarTab* owner, VLMXMLDataStore* store) -> std::unique_ptr<SidebarTabViewController> {
        return std::make_unique<UnavailableSidebarTabViewController>(owner, store, identifier);
    };
}

// The content counterpart of sidebarClass: Content must take these four arguments in this order.
// The pane is handed the sidebar controller, so the caller needs to have that one made first.
template <typename Content>
ContentViewControllerFactory contentClass()
{
    return [](const QString& identifier, DocumentWindowController* window, SidebarTabViewController* sidebar,
              VLMPerspectiveProtocol* perspective) -> std::unique_ptr<ContentViewController> {
        return std::make_unique<Content>(identifier, window, sidebar, perspective);
    };
}

} // namespace

namespace {

// Leaves an identifier that has classes already (a test's) as it is.
void registerIfNone(const QString& identifier, SidebarTabViewControllerFactory sidebar, ContentViewControllerFactory content)
{
    // An identifier outside the table is passed over before any lookup, as
    // registerBuiltinPerspectiveClasses would refuse it anyway.
    const auto entry = builtinPerspectiveEntryForIdentifier(identifier);
    if (!entry)
        return;
    // One factory is enough to leave the identifier alone: if a test registered just a sidebar,
    // the content is not filled in beside it. The lookups also follow borrowed rows, so an
    // identifier that borrows from Tags counts as taken once Tags has classes.
    if (sidebarViewControllerClassForBuiltinIdentifier(identifier) || contentViewControllerClassForBuiltinIdentifier(identifier))
        return;
    registerBuiltinPerspectiveClasses(identifier, std::move(sidebar), std::move(content));
}

} // namespace

void registerApplicationBuiltinPerspectiveClasses()
{
    registerIfNone(VLMSidebarTabIdentifierInbox, sidebarClass<InboxSidebarTabViewController>(),
                                      contentClass<InboxContentViewController>());
    registerIfNone(VLMSidebarTabIdentifierProjects, sidebarClass<ProjectsTreeSidebarTabViewController>(),
                                      contentClass<ProjectsContentViewController>());
    registerIfNone(VLMSidebarTabIdentifierTags, sidebarClass<TagsTreeSidebarTabViewController>(),
                                      contentClass<TagsContentViewController>());
    registerIfNone(VLMSidebarTabIdentifierFlaggedItems, sidebarClass<FlaggedItemsSidebarViewController>(),
                                      contentClass<FlaggedItemsContentViewController>());
    registerIfNone(VLMSidebarTabIdentifierReview, sidebarClass<ReviewSidebarTabViewController>(),
                                      contentClass<ReviewContentViewController>());
    // Custom perspectives: a Projects or Tags tree by the perspective's mode
    // (unless a test gave its own).
    if (!SidebarTab::hasCustomPerspectiveClasses())
        SidebarTab::setCustomPerspectiveClasses(
        [](SidebarTab* owner, VLMXMLDataStore* store, bool tagMode) -> std::unique_ptr<SidebarTabViewController> {
            if (tagMode)
                return std::make_unique<TagsTreeSidebarTabViewController>(owner, store);
            return std::make_unique<ProjectsTreeSidebarTabViewController>(owner, store);
        },
        makeCustomPerspectiveContentViewController);
    // The sidebar's add-item menu comes from its tree.
    if (!SidebarViewController::hasSidebarMenuBuilder())
        SidebarViewController::setSidebarMenuBuilder([](SidebarTabViewController* controller, platform::Window* window,
                                                    DocumentWindowController* target, bool addItem) -> std::unique_ptr<platform::Menu> {
        // A controller that is not an outline tree yields a null tab, then a null outline, and so
        // no menu.
        auto* tab = dynamic_cast<OutlineTreeSidebarTabViewController*>(controller);
        QWidget* outline = tab ? static_cast<QWidget*>(tab->outlineView()) : nullptr;
        // The order of the tests matters: makeFirstResponder acts on the window, so it comes last,
        // when both pointers are known to be set. The outline thus has the focus before a menu is
        // made, and a window that refuses the change gets no menu.
        if (!outline || !window || !window->makeFirstResponder(outline))
            return nullptr;
        // The action gear shows the rows' node menu, the same as their context menu.
        if (!addItem)
            return actionGearMenuForNodes(nodeMenuContextForOutlineViewController(tab->outlineViewController()),
                                          controller->treeController()->sortedSelectedNodes());
        // The add-item menu takes selectedNodes() where the gear menu takes the sorted selection,
        // and it alone is given the document window as its target.
        return addItemMenuForNodes(controller->treeController(), controller->treeController()->selectedNodes(), target);
    });
    // Their own views come later; meanwhile a plain message, never a wrong list.
    for (const QString& identifier : {VLMSidebarTabIdentifierForecast, VLMSidebarTabIdentifierNearbyItems, VLMSidebarTabIdentifierSearch})
        registerIfNone(identifier, unavailableSidebarClass(identifier),
                                          contentClass<UnavailableContentViewController>());
}

} // namespace velloc
