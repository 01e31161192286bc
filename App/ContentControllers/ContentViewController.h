#pragma once
// The controller of the centre pane of one perspective in one database
// window. It owns the pane's content tree (made by the subclass's
// newTreeController) and the content outline controller that shows it, binds
// the tree to the sidebar tab controller of the same perspective (the tab's
// selection decides what the pane shows, through the model's
// VLMContentTreeAssociation), answers the notes commands of the View menu
// ("toggleNote:", "toggleAllNotes:", "toggleEditingNote:"), supplies the
// texts of the content header and the no-content placeholder, and saves and
// restores the pane's part of the window's restorable state.
//
// Abstract: every perspective has a subclass (ContentViewControllers.h,
// Review…). One instance exists per perspective and window; its sidebar tab
// makes it on first use and keeps it while the window lives.
//
// The pane is current while the window shows it: becoming current enables
// the content binding; resigning suspends it, so a pane in the background
// does not follow its sidebar (it takes up the sidebar's selection when it
// is current again). Its tree and the outline's rows stay, kept up to date
// with the database as the current pane's are, and with them its selection,
// expansion, open notes and scroll position: coming back to the state it
// was left in restores nothing.
//
// Main thread only.

#include "App/ContentControllers/VLIContentOutlineViewController.h"
#include "App/ContentControllers/VLINoContentInfo.h"
#include "App/ContentTableView/VLIOutlineViewController.h"
#include "BKDataTypes/BKTreeOwner.h"
#include "Platform/KeyValueObserving.h"
#include "Platform/ObservationToken.h"
#include "PlatformUI/ViewController.h"
#include "VellocModel/Trees/VLMStateRestoringObject.h"
#include "VellocModel/Trees/VLMTreeController.h"

#include <QImage>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <vector>

class BKTreeNode;
class VLMContentTreeAssociation;
class VLMEditingContext;
class VLMPerspectiveProtocol;
class VLMTabTreeController;
class VLMXMLDataStore;

namespace platform {
class MenuItem;
class UserInterfaceItem;
} // namespace platform

namespace velloc {

class DocumentWindowController;
class SidebarTabViewController;
class VLIOutlineView;

// Observable keys of a content view controller.
inline const QString ContentViewControllerFilterIdentifierBinding = QStringLiteral("filterIdentifier");
inline const QString ContentViewControllerTreeControllerBinding = QStringLiteral("treeController");
inline const QString ContentViewControllerSortIdentifierKey = QStringLiteral("sortIdentifier");
// The restorable state's key paths are the outline controller's and the
// tree controller's, prefixed with these keys and a dot.
inline const QString ContentViewControllerOutlineViewControllerKey = QStringLiteral("outlineViewController");

// The tags "toggleAllNotes:" items carry after validation.
inline constexpr int ContentViewControllerShowAllNotesTag = 8151992;
inline constexpr int ContentViewControllerHideAllNotesTag = 8151993;

// What holds a content pane in a window (the content wrapper): it shows the
// pane's status texts and refreshes them when asked.
class ContentViewControllerHost {
public:
    virtual ~ContentViewControllerHost() = default;
    virtual ContentViewController* contentViewController() const = 0;
    virtual void setNeedsUpdateStatusText(bool needed) = 0;
};

class ContentViewController : public platform::ViewController,
                              public platform::KeyValueObservable,
                              public VLMStateRestoringObject,
                              public VLINoContentInfoDelegate,
                              public VLITreeControllerOutlineViewControllerItemMapper,
                              public VLIContentOutlineViewControllerParent,
                              public virtual BKTreeOwner {
public:
    // The pane of a perspective in a window: the window's editing context
    // and store. The window controller and the sidebar tab controller are
    // not owned (both outlive the pane); the perspective is the database's.
    ContentViewController(const QString& identifier, DocumentWindowController* windowController,
                          SidebarTabViewController* sidebar, VLMPerspectiveProtocol* perspective);
    // A pane over an editing context alone (Quick Entry): no window, no sidebar.
    ContentViewController(const QString& identifier, VLMEditingContext* editingContext, VLMXMLDataStore* store);
    ~ContentViewController() override;
    ContentViewController(const ContentViewController&) = delete;
    ContentViewController& operator=(const ContentViewController&) = delete;

    // ---- what it shows ----
    DocumentWindowController* windowController() const { return windowController_; }
    // The sidebar tab controller given at creation.
    SidebarTabViewController* sidebarViewController() const override { return sidebarViewController_; }
    VLMPerspectiveProtocol* perspective() const override { return perspective_; }
    QString contentPerspectiveIdentifier() const override { return identifier(); }
    VLMEditingContext* editingContext() const { return editingContext_; }
    VLMXMLDataStore* localDataStore() const { return localDataStore_; }
    // The perspective's name (empty without a perspective).
    QString title() const;

    // The content tree; none before prepareDefaultState and after invalidate.
    VLMTreeController* treeController() const { return treeController_.get(); }
    // The content outline controller (made when the view loads).
    VLIContentOutlineViewController* outlineViewController() const { return outlineViewController_.get(); }
    VLIOutlineView* outlineView() const { return outlineView_; }

    // ---- binding to the sidebar tab ----
    // The window calls it each time the perspective becomes its active tab:
    // rebinds when the controller differs from the associated one, and
    // restores `state` (the window's saved content state for the tab) unless
    // the pane, still bound to the same controller, is in that state already;
    // both in one batch of outline updates.
    void bindContentToAssociatedSidebarTabViewController(SidebarTabViewController* sidebar, const QVariantMap& state,
                                                         VLMRestorableStateRequestReason reason =
                                                             VLMRestorableStateRequestReasonWindowState);
    SidebarTabViewController* associatedSidebarTabViewController() const { return associatedSidebarTabViewController_; }
    void setAssociatedSidebarTabViewController(SidebarTabViewController* sidebar);
    VLMContentTreeAssociation* contentAssociation() const { return contentAssociation_.get(); }
    // Invalidates the current association when it differs.
    void setContentAssociation(std::unique_ptr<VLMContentTreeAssociation> association);
    void unbindContentFromAssociatedSidebarViewController();
    // Whether the content follows its sidebar now (between becoming and resigning current).
    bool isContentBindingEnabled() const { return contentBindingEnabled_; }
    // Made over an editing context alone: the tree is never observed.
    bool isForQuickEntry() const { return isForQuickEntry_; }

    // ---- current pane ----
    void becomeCurrentContentViewController();
    void resignCurrentContentViewController();
    void makeCenterPaneFirstResponderIfNecessary();

    // ---- filter, sort, search ----
    // "next", "available", "incomplete", "all" in the subclasses; empty here.
    virtual QString filterIdentifier() const;
    virtual void setFilterIdentifier(const QString& identifier);
    // The selected sort description's identifier (empty: none).
    QString sortIdentifier() const;
    // The first available sort description with the identifier; none such
    // changes nothing (and is logged as NOTREACHED). Answers whether it matched.
    bool setSortIdentifier(const QString& identifier);
    bool isFilteringBySearchString() const;
    // "No matching items here".
    static QString noMatchingItemsPlaceholderString();
    // Called when the filter (smart group or completion filter) changed:
    // the no-content view follows.
    virtual void filterIdentifierDidChange();

    // ---- status (the content header) ----
    // The distinct objects of every row: "2 projects, 5 actions", "No items".
    QString statusText() const;
    // What the sidebar's selection holds ("3 tags selected"); empty without a sidebar tree.
    QString filterStatusText() const;
    void clearSidebarSelection();
    // Forwarded to the parent view controller (the content wrapper).
    void setNeedsUpdateStatusText(bool needsUpdate);

    // ---- what the pane answers the window ----
    virtual bool wantsHeaderView() const { return true; }
    virtual bool hasViewOptions() const { return false; }
    bool dateFieldsHighlightUsingTextSize() const override { return false; }
    virtual bool validateViewOutlinePane() const { return true; }

    // ---- the content tree's callbacks (the outline controller and the tree forward them) ----
    void contentTreeControllerViewStateDidChange();
    void treeControllerDidArrangeTree();
    void contentTreeControllerDidCleanUp();
    // Runs `block` without animation, after the window's title is marked for an update.
    void contentTreeControllerPerformFilterSourceChange(const std::function<void()>& block);
    // Runs `block` inside one batch of outline updates.
    void contentTreeControllerPerformBatchTreeUpdates(const std::function<void()>& block);
    VLMXMLDataStore* treeControllerDataStore() const;

    // ---- cells (VLITreeControllerOutlineViewControllerItemMapper) ----
    // "VLMCollationMarker" for collation markers and group rows; empty
    // (the object's class name) otherwise. Subclasses answer their rows first.
    QString cellIdentifierForRepresentedObject(platform::KeyValueObservable* object) override;

    // ---- no-content view (VLINoContentInfoDelegate) ----
    QString noContentTitle() const override { return {}; }
    QString noContentNote() const override { return {}; }
    // The perspective's icon scaled to a width of 1024 (null without one).
    QImage noContentImage() const override;
    bool noContentIsForFailedSearch() const override { return false; }
    VLINoContentInfo* noContentInfo() const override { return noContentInfo_; }
    void setNoContentInfo(VLINoContentInfo* info) override { noContentInfo_ = info; }
    void reloadNoContentViewIfNecessary();

    // ---- editing ----
    bool commitEditing();
    // Only while the outline has the keyboard focus.
    void pushPartialEditsForSaving();
    virtual void performCleanup();

    // ---- notes commands (View menu) ----
    bool respondsToAction(const QString& action) const override;
    bool performAction(const QString& action, QObject* sender) override;
    bool validateMenuItem(platform::MenuItem* item) override;
    bool validateUserInterfaceItem(platform::UserInterfaceItem* item) override;
    void toggleNote(QObject* sender);
    void toggleAllNotes(QObject* sender);
    void toggleEditingNote(QObject* sender) override;
    // Whether the row's note can be shown: a live named object or project
    // with a note, not yet shown, that the outline lets expand.
    bool nodeHasExpandableNote(BKTreeNode* node) const;
    bool nodeHasCollapsibleNote(BKTreeNode* node) const;

    // ---- restorable state ----
    // Loads the view, makes the tree (once) and gives it to the outline controller.
    void prepareDefaultState() override;
    void restorePersistentState() override;
    void restoreWindowState(const QVariantMap& state, VLMRestorableStateRequestReason reason) override;
    // The outline controller's entries with the tree controller's over them.
    QVariantMap restorableWindowState(VLMRestorableStateRequestReason reason) override;
    QStringList keyPathsAffectingRestorableWindowState() const override;

    // ---- teardown ----
    // Ends the pane's life; once, later calls do nothing (the destructor runs it).
    void invalidate();
    bool hasBeenInvalidated() const { return invalidated_; }

    // ---- KeyValueObservable, Responder ----
    QVariant valueForKey(const QString& key) const override;
    QStringList keyPathsForValuesAffectingValueForKey(const QString& key) const override;
    QString responderName() const override { return QStringLiteral("ContentViewController"); }

protected:
    // Makes the pane's tree controller, with this controller as tree owner.
    virtual std::unique_ptr<VLMTreeController> newTreeController() = 0;
    // Binds the content tree to the sidebar tab controller; the base logs NOTREACHED.
    virtual void bindContentToSidebarTabViewController(SidebarTabViewController* sidebar);
    // The perspective's tab tree, when the sidebar tab controller has one.
    static VLMTabTreeController* tabTreeControllerOf(SidebarTabViewController* sidebar);
    // The smart group observed for filter changes (the associated sidebar's tab tree).
    VLMTabTreeController* treeControllerForSmartGroupBinding() const { return treeControllerForSmartGroupBinding_; }

    // The pane: the outline in a scroll area (the outline controller's view).
    QWidget* loadView() override;
    void viewDidLoad() override;
    // A custom perspective's pane shows another perspective (its settings were edited).
    void setPerspective(VLMPerspectiveProtocol* perspective);
    // Settings the content tree reads when made: perspectiveTreeSetting's answers.
    const VLMTreeSettings* treeSettings() const { return treeSettings_.get(); }
    // The perspective's action filter, sort, collation and sidebar filter
    // under the trees' VLMTreeSetting…Key keys (invalid when it names none).
    virtual QVariant perspectiveTreeSetting(const QString& key) const;

private:
    class PerspectiveTreeSettings;
    void initialize(const QString& identifier);
    void setTreeController(std::unique_ptr<VLMTreeController> tree);
    void observeTreeController();
    // Sets the content binding's state; answers whether it changed.
    bool setContentBindingEnabled(bool enabled);
    std::vector<BKTreeNode*> nodesWithExpandableNotes(const QSet<BKTreeNode*>& nodes, bool approximate) const;
    std::vector<BKTreeNode*> nodesWithCollapsibleNotes(const QSet<BKTreeNode*>& nodes, bool approximate) const;
    void scanForNotesOnChildrenOfNode(BKTreeNode* node, bool& expandable, bool& collapsible) const;
    void recursivelySetNodeNoteExpansionForChildrenOfNode(BKTreeNode* node, bool expand);
    bool validateNotesAction(const QString& action, platform::MenuItem* item);
    void editingContextWillReset();
    void editingContextDidReset();

    DocumentWindowController* windowController_ = nullptr;         // not owned
    SidebarTabViewController* sidebarViewController_ = nullptr;    // not owned
    VLMPerspectiveProtocol* perspective_ = nullptr;                // the database's
    VLMEditingContext* editingContext_ = nullptr;
    VLMXMLDataStore* localDataStore_ = nullptr;
    std::unique_ptr<VLMTreeSettings> treeSettings_;
    std::unique_ptr<VLMTreeController> treeController_;
    std::unique_ptr<VLIContentOutlineViewController> outlineViewController_;
    QPointer<VLIOutlineView> outlineView_;
    SidebarTabViewController* associatedSidebarTabViewController_ = nullptr; // not owned
    std::unique_ptr<VLMContentTreeAssociation> contentAssociation_;
    VLMTabTreeController* treeControllerForSmartGroupBinding_ = nullptr;
    VLINoContentInfo* noContentInfo_ = nullptr; // the delegate's reference (VLINoContentInfoDelegate)
    // The info object whose widget the outline shows over its empty rows.
    std::unique_ptr<VLINoContentInfo> ownedNoContentInfo_;
    bool isForQuickEntry_ = false;
    bool contentBindingEnabled_ = true;
    bool invalidated_ = false;
    // The last status text, kept while the outline's controller hears no
    // change of the tree's rows (an edit of a value recounts nothing).
    struct StatusTextCache {
        const void* tree = nullptr;
        quint64 generation = 0;
        QString text;
    };
    mutable std::optional<StatusTextCache> statusTextCache_;
    platform::ObservationToken smartGroupObservation_;
    platform::ObservationToken sidebarSelectionObservation_;
    platform::ObservationToken objectsDidChangeObservation_;
    platform::ObservationToken searchStringObservation_;
    platform::ObservationToken completionFilterObservation_;
    platform::ObservationToken filterIdentifierObservation_;
    platform::ObservationToken willResetObservation_;
    platform::ObservationToken didResetObservation_;
};

} // namespace velloc
