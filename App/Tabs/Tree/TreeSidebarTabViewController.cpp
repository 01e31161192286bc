/*
 * Runs a sidebar tab backed by a tree, in two layers: the base class owns the tree and its window
 * state, and the subclass puts an outline over it. The tree is made on first request. Resigning
 * takes a snapshot of the window state, which answers for the tree until activation or
 * prepareDefaultState() rebuilds it. The outline is made with the view and joined to the tree in
 * prepareDefaultState(), after that rebuild. On teardown the outline is invalidated before the
 * tree is destroyed.
 */
#include "App/Tabs/Tree/TreeSidebarTabViewController.h"

#include "App/DocumentWindowController.h"
#include "App/SidebarViewController.h"
#include "App/Tabs/SidebarOutlineView.h"
#include "App/Tabs/SidebarTab.h"
#include "App/Tabs/SidebarTableCellView.h"
#include "BKDataTypes/BKTreeNode.h"
#include "VellocModel/Perspectives/VLMPerspectiveProtocol.h"
#include "VellocModel/Store/VLMXMLDataStore.h"
#include "VellocModel/Trees/VLMTabTreeController.h"

#include <QApplication>
#include <QVBoxLayout>
#include <QWidget>

namespace velloc {

namespace {

// Turns paths relative to an inner controller into paths from this one: prefix "p" with "a" and
// "b" gives "p.a" and "p.b".
QStringList prefixed(const QString& prefix, const QStringList& keyPaths)
{
    QStringList result;
    result.reserve(keyPaths.size());
    for (const QString& keyPath : keyPaths)
        result.append(prefix + QLatin1Char('.') + keyPath);
    return result;
}

// On a duplicate key the value from `from` wins: {x: 1} merged with {x: 2, y: 3} becomes {x: 2, y:
// 3}. The order of the merges therefore matters to callers.
void insertAll(QVariantMap& into, const QVariantMap& from)
{
    for (auto it = from.constBegin(); it != from.constEnd(); ++it)
        into.insert(it.key(), it.value());
}

} // namespace

// ---- TreeSidebarTabViewController ----

TreeSidebarTabViewController::TreeSidebarTabViewController(SidebarTab* owner, VLMXMLDataStore* store)
    : SidebarTabViewController(owner, store)
{
}

TreeSidebarTabViewController::~TreeSidebarTabViewController() = default;

VLMTabTreeController* TreeSidebarTabViewController::treeController() const
{
    // Made on first use: the subclass's newTreeController is not reachable
    // from the constructor.
    if (!treeMade_ && !isInvalidated() && editingContext()) {
        // Set before the factory runs, so a call back into treeController() from inside it gets
        // null instead of starting a second tree. It also means a factory that returns null is not
        // asked again. Without an editing context the flag stays unset, and a later call can still
        // make the tree.
        treeMade_ = true;
        tree_ = const_cast<TreeSidebarTabViewController*>(this)->newTreeController();
    }
    return tree_.get();
}

DocumentWindowController* TreeSidebarTabViewController::windowController() const
{
    // A window controller set directly on the tab takes precedence; the sidebar's is the fallback,
    // and the result is null when there is neither.
    if (windowController_)
        return windowController_;
    SidebarViewController* sidebar = sidebarViewController();
    return sidebar ? sidebar->windowController() : nullptr;
}

VLMEditingContext* TreeSidebarTabViewController::editingContext() const
{
    return dataStore() ? dataStore()->editingContext() : nullptr;
}

BKTreeOwner* TreeSidebarTabViewController::treeOwner() const
{
    DocumentWindowController* window = windowController();
    // The cast fixes which base of the window controller supplies the BKTreeOwner: the one reached
    // through VLMProjectsTabTreeOwner.
    return window ? static_cast<VLMProjectsTabTreeOwner*>(window) : nullptr;
}

std::shared_ptr<const VLMPerspectiveSettingsProtocol> TreeSidebarTabViewController::perspectiveSettingsForTree() const
{
    SidebarTab* tab = sidebarTab();
    VLMPerspectiveProtocol* perspective = tab ? tab->perspectiveSettings() : nullptr;
    return perspective ? perspective->perspectiveSettings() : nullptr;
}

// Asking this may itself make the tree, through treeController(). It is false between resigning
// and the next rebuild even though the tree object still exists, so use it, not a null test, to
// decide whether the tree's state is current.
bool TreeSidebarTabViewController::treeHasContent() const
{
    return treeController() && !treeCleared_;
}

void TreeSidebarTabViewController::becomeActiveViewController()
{
    if (VLMTabTreeController* tree = treeController()) {
        if (treeCleared_) {
            treeCleared_ = false;
            // Rebuilt before the base class activates, so the tree is filled again by then. A tree
            // that was not cleared is left as it is.
            tree->rebuildTree();
        }
    }
    SidebarTabViewController::becomeActiveViewController();
}

void TreeSidebarTabViewController::resignActiveViewController()
{
    SidebarTabViewController::resignActiveViewController();
    // This is a virtual call, so for an outline tab the snapshot includes the outline's state as
    // well. It must come before treeCleared_ is set: after that, restorableWindowState() would
    // only hand back the previous snapshot.
    lastActiveRestorableState_ = restorableWindowState(VLMRestorableStateRequestReasonWindowState);
    // From here until the next activation the snapshot stands for the tree.
    treeCleared_ = true;
}

void TreeSidebarTabViewController::prepareContentViewController(ContentViewController* content)
{
    SidebarTabViewController::prepareContentViewController(content);
    if (VLMTabTreeController* tree = treeController())
        velloc::prepareContentViewController(tree, content);
}

void TreeSidebarTabViewController::performCleanup()
{
    if (VLMTabTreeController* tree = treeController()) {
        if (BKTreeNode* root = tree->rootNode())
            root->recursivelyRemoveTransientlyAddedChildObjects();
    }
}

bool TreeSidebarTabViewController::commitEditing()
{
    return true;
}

void TreeSidebarTabViewController::resetSidebarSelection()
{
    SidebarTabViewController::resetSidebarSelection();
    if (VLMTabTreeController* tree = treeController())
        tree->setSelectedNodes(QSet<BKTreeNode*>());
}

void TreeSidebarTabViewController::invalidate()
{
    tree_.reset();
    // The base class is invalidated only after this, so the flag keeps a treeController() call
    // made in between from building a new tree.
    treeMade_ = true; // never made again
    SidebarTabViewController::invalidate();
}

void TreeSidebarTabViewController::prepareDefaultState()
{
    SidebarTabViewController::prepareDefaultState();
    if (VLMTabTreeController* tree = treeController()) {
        tree->prepareDefaultState();
        // This rebuild also ends a cleared period, so from here the live tree answers for the
        // state instead of the snapshot.
        treeCleared_ = false;
        tree->rebuildTree();
    }
}

void TreeSidebarTabViewController::restorePersistentState()
{
    SidebarTabViewController::restorePersistentState();
    if (VLMTabTreeController* tree = treeController())
        tree->restorePersistentState();
}

void TreeSidebarTabViewController::restoreWindowState(const QVariantMap& state, VLMRestorableStateRequestReason reason)
{
    SidebarTabViewController::restoreWindowState(state, reason);
    if (treeHasContent())
        treeController()->restoreWindowState(state, reason);
}

QVariantMap TreeSidebarTabViewController::restorableWindowState(VLMRestorableStateRequestReason reason)
{
    // The snapshot is returned whole, with nothing current merged into it, since it already holds
    // the tab's values from the time of resigning.
    if (!treeHasContent())
        return lastActiveRestorableState_;
    QVariantMap state = SidebarTabViewController::restorableWindowState(reason);
    insertAll(state, treeController()->restorableWindowState(reason));
    return state;
}

QStringList TreeSidebarTabViewController::keyPathsAffectingRestorableWindowState() const
{
    QStringList keyPaths = SidebarTabViewController::keyPathsAffectingRestorableWindowState();
    if (VLMTabTreeController* tree = treeController())
        keyPaths += prefixed(TreeSidebarTabTreeControllerKeyPathPrefix, tree->keyPathsAffectingRestorableWindowState());
    return keyPaths;
}

// ---- OutlineTreeSidebarTabViewController ----

OutlineTreeSidebarTabViewController::OutlineTreeSidebarTabViewController(SidebarTab* owner, VLMXMLDataStore* store)
    : TreeSidebarTabViewController(owner, store)
{
}

// Runs before the base class members are destroyed, so the tree still exists while the outline
// lets go of it. After an earlier invalidate() the outline controller is still held and gets its
// invalidate() a second time here, so that call has to tolerate being repeated.
OutlineTreeSidebarTabViewController::~OutlineTreeSidebarTabViewController()
{
    if (outlineController_)
        outlineController_->invalidate();
}

QWidget* OutlineTreeSidebarTabViewController::loadView()
{
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("OutlineTreeSidebarTabView"));
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    outlineController_ = std::make_unique<VLISidebarOutlineViewController>();
    outlineController_->setAppearanceVariant(appearanceVariant());
    VLISidebarOutlineView* outline = outlineController_->makeOutlineView(view);
    layout->addWidget(outline);
    // The hook runs once the outline exists but before prepareDefaultState() gives it a tree, so
    // overrides can configure the outline but should not count on rows.
    outlineDidLoad();
    return view;
}

VLISidebarOutlineViewController* OutlineTreeSidebarTabViewController::outlineViewController() const
{
    return outlineController_.get();
}

VLIOutlineViewController* OutlineTreeSidebarTabViewController::baseOutlineViewController() const { return outlineViewController(); }

VLISidebarOutlineView* OutlineTreeSidebarTabViewController::outlineView() const
{
    // The static cast relies on the controller's outline being the one from makeOutlineView(). The
    // result can be null before the view is loaded.
    return outlineController_ ? static_cast<VLISidebarOutlineView*>(outlineController_->outlineView()) : nullptr;
}

void OutlineTreeSidebarTabViewController::prepareDefaultState()
{
    // The base goes first so that the tree is already rebuilt when the outline receives it below.
    TreeSidebarTabViewController::prepareDefaultState();
    view(); // the outline comes with the view
    if (!outlineController_)
        return;
    outlineController_->setCellIdentifierMapper(this);
    outlineController_->setWindowController(windowController());
    // Set after the cell mapper and the window controller, so both are in place for any row made
    // once the outline has its tree.
    outlineController_->setTreeController(treeController());
    setInitialFirstResponder(outlineView());
}

void OutlineTreeSidebarTabViewController::restoreWindowState(const QVariantMap& state, VLMRestorableStateRequestReason reason)
{
    // The tree takes its state before the outline does, as the outline shows the tree's nodes.
    TreeSidebarTabViewController::restoreWindowState(state, reason);
    if (treeHasContent() && outlineController_)
        outlineController_->restoreWindowState(state, reason);
}

QVariantMap OutlineTreeSidebarTabViewController::restorableWindowState(VLMRestorableStateRequestReason reason)
{
    // While the tree is cleared, the outline's current values must not be merged in: resigning
    // reloads it, and the snapshot already holds its earlier state.
    if (!treeHasContent())
        return TreeSidebarTabViewController::restorableWindowState(reason);
    QVariantMap state = TreeSidebarTabViewController::restorableWindowState(reason);
    if (outlineController_)
        insertAll(state, outlineController_->restorableWindowState(reason));
    return state;
}

QStringList OutlineTreeSidebarTabViewController::keyPathsAffectingRestorableWindowState() const
{
    QStringList keyPaths = TreeSidebarTabViewController::keyPathsAffectingRestorableWindowState();
    // Unlike the state itself, the key paths do not depend on treeHasContent(), so the list keeps
    // its outline part while the tab is inactive.
    if (outlineController_)
        keyPaths += prefixed(TreeSidebarTabOutlineViewControllerKeyPathPrefix,
                             outlineController_->keyPathsAffectingRestorableWindowState());
    return keyPaths;
}

void OutlineTreeSidebarTabViewController::resignActiveViewController()
{
    // The base takes the snapshot, outline included, before the reload below can change what the
    // outline would report.
    TreeSidebarTabViewController::resignActiveViewController();
    if (outlineController_ && outlineController_->outlineView())
        outlineController_->reloadData();
}

void OutlineTreeSidebarTabViewController::pushPartialEditsForSaving()
{
    VLISidebarOutlineView* outline = outlineView();
    QWidget* focus = QApplication::focusWidget();
    // Edits are pushed only when the focus is the outline or a widget inside it, such as a title
    // being edited; with the focus elsewhere nothing happens. A non-null outline implies that
    // outlineController_ is set.
    if (outline && focus && (focus == outline || outline->isAncestorOf(focus)))
        outlineController_->pushPartialEditsForSaving();
}

void OutlineTreeSidebarTabViewController::updateAllCounters()
{
    if (!outlineController_)
        return;
    // Only cells that have already been made are visited. Those of other classes are skipped by
    // the cast, and the virtual updateCounters() lets each kind of row fetch its own counts.
    for (TableCellView* cell : outlineController_->madeCells()) {
        if (auto* sidebarCell = qobject_cast<SidebarTableCellView*>(cell))
            sidebarCell->updateCounters();
    }
}

void OutlineTreeSidebarTabViewController::invalidate()
{
    // The outline lets go of the tree before the tree goes.
    if (outlineController_)
        outlineController_->invalidate();
    TreeSidebarTabViewController::invalidate();
}

QString OutlineTreeSidebarTabViewController::cellIdentifierForRepresentedObject(platform::KeyValueObservable*)
{
    return {};
}

} // namespace velloc
