#pragma once
// The sidebar tabs whose sidebar is a tree of the model (a tab tree
// controller): the abstract TreeSidebarTabViewController, which makes and
// drives the tree, and OutlineTreeSidebarTabViewController, which shows the
// tree in the sidebar outline (VLISidebarOutlineViewController).
//
// The tree is made on first use by newTreeController (every concrete tab
// answers it) and lives until invalidate. Its owner is the window controller
// (the sidebar's, unless one was given), its perspective settings the sidebar
// tab's perspective's.
//
// Restorable state: the base tab's entries, then the tree's, then the
// outline controller's; while the tree has no content (the tab is inactive
// and its tree cleared) the state taken at the last resignation is answered,
// so state survives inactive periods.
//
// Main thread only.

#include "App/ContentTableView/VLIOutlineViewController.h"
#include "App/Tabs/SidebarTabViewController.h"

#include <QPointer>
#include <memory>

class BKTreeOwner;
class VLMEditingContext;
class VLMPerspectiveSettingsProtocol;

namespace velloc {

class DocumentWindowController;
class VLISidebarOutlineView;
class VLISidebarOutlineViewController;

// The prefix of the tree controller's and the outline controller's keys in
// the tab's restorable state key paths.
inline const QString TreeSidebarTabTreeControllerKeyPathPrefix = QStringLiteral("treeController");
inline const QString TreeSidebarTabOutlineViewControllerKeyPathPrefix = QStringLiteral("outlineViewController");

class TreeSidebarTabViewController : public SidebarTabViewController {
public:
    TreeSidebarTabViewController(SidebarTab* owner, VLMXMLDataStore* store);
    ~TreeSidebarTabViewController() override;

    // The tab's tree (made on first use; none after invalidate).
    VLMTabTreeController* treeController() const override;
    // The window that owns the tree: the one given, else the sidebar's.
    DocumentWindowController* windowController() const;
    // Before the tree is made (tests, windows that make tabs by hand).
    void setWindowController(DocumentWindowController* windowController) { windowController_ = windowController; }

    void becomeActiveViewController() override;
    void resignActiveViewController() override;
    void prepareContentViewController(ContentViewController* content) override;
    void performCleanup() override;
    bool commitEditing() override;
    void resetSidebarSelection() override;
    void invalidate() override;

    void prepareDefaultState() override;
    void restorePersistentState() override;
    void restoreWindowState(const QVariantMap& state, VLMRestorableStateRequestReason reason) override;
    QVariantMap restorableWindowState(VLMRestorableStateRequestReason reason) override;
    QStringList keyPathsAffectingRestorableWindowState() const override;
    // The snapshot taken when the tab last resigned.
    QVariantMap lastActiveRestorableState() const { return lastActiveRestorableState_; }

protected:
    // Makes the tab's tree; every concrete tab answers it.
    virtual std::unique_ptr<VLMTabTreeController> newTreeController() = 0;
    // What the trees are made with.
    VLMEditingContext* editingContext() const;
    BKTreeOwner* treeOwner() const;
    std::shared_ptr<const VLMPerspectiveSettingsProtocol> perspectiveSettingsForTree() const;
    bool treeHasContent() const;
    // The tree when it has been made (never makes it).
    VLMTabTreeController* treeControllerIfMade() const { return tree_.get(); }

private:
    mutable std::unique_ptr<VLMTabTreeController> tree_;
    mutable bool treeMade_ = false;
    bool treeCleared_ = false; // between a resignation and the next activation
    DocumentWindowController* windowController_ = nullptr;
    QVariantMap lastActiveRestorableState_;
};

class OutlineTreeSidebarTabViewController : public TreeSidebarTabViewController,
                                            public VLITreeControllerOutlineViewControllerItemMapper {
public:
    OutlineTreeSidebarTabViewController(SidebarTab* owner, VLMXMLDataStore* store);
    ~OutlineTreeSidebarTabViewController() override;

    VLISidebarOutlineViewController* outlineViewController() const override;
    VLIOutlineViewController* baseOutlineViewController() const override;
    // The sidebar outline (made with the view).
    VLISidebarOutlineView* outlineView() const;

    void resignActiveViewController() override;
    void pushPartialEditsForSaving() override;
    void updateAllCounters() override;
    void invalidate() override;

    void prepareDefaultState() override;
    void restoreWindowState(const QVariantMap& state, VLMRestorableStateRequestReason reason) override;
    QVariantMap restorableWindowState(VLMRestorableStateRequestReason reason) override;
    QStringList keyPathsAffectingRestorableWindowState() const override;

    // No identifier of its own: the model object's class name.
    QString cellIdentifierForRepresentedObject(platform::KeyValueObservable* object) override;

protected:
    QWidget* loadView() override;
    // After the outline is made (the subclasses set its variant and selection rules).
    virtual void outlineDidLoad() {}

private:
    std::unique_ptr<VLISidebarOutlineViewController> outlineController_;
};

} // namespace velloc
