#pragma once
// The base of every sidebar tab's controller: what the sidebar tab, the
// sidebar view controller, the window and the content pane ask of any of
// them, each with a default. The tree tabs (Projects, Tags, Flagged, Review,
// custom perspectives) own a tab tree controller; the Inbox tab has no sidebar
// content of its own.
//
// Life: the sidebar tab makes it on its first activation (and again after a
// mode change or a change of the perspective's content state), loads its
// view, tells it prepareDefaultState and restorePersistentState and hands it
// any cached state, all in one batch of outline updates. Later activations
// call becomeActiveViewController; deactivation resignActiveViewController.
// Before the tab drops or ends it, the tab takes its state (reason
// WindowState) and calls invalidate.
//
// Observable (for the sidebar's restorable-state key paths and the status
// bar's buttons): "addItemButtonAction", "treeController" (subclasses with an
// outline answer "outlineViewController").
//
// Main thread only.

#include "Platform/KeyValueObserving.h"
#include "PlatformUI/ViewController.h"
#include "VellocModel/Perspectives/VLMAppAreaIdentifier.h"
#include "VellocModel/Trees/VLMStateRestoringObject.h"

#include <QPointer>
#include <QString>

class VLMTabTreeController;
class VLMXMLDataStore;

namespace velloc {

class ContentViewController;
class SidebarTab;
class SidebarViewController;
class SidebarTableCellView;
class VLIOutlineViewController;
class VLISidebarOutlineViewController;

inline const QString SidebarTabViewControllerAddItemButtonActionKey = QStringLiteral("addItemButtonAction");
inline const QString SidebarTabViewControllerTreeControllerKey = QStringLiteral("treeController");
inline const QString SidebarTabViewControllerOutlineViewControllerKey = QStringLiteral("outlineViewController");

class SidebarTabViewController : public platform::ViewController,
                                 public VLMStateRestoringObject,
                                 public platform::KeyValueObservable {
public:
    // Both must be given; a subclass made without them is not usable (the
    // tab then has no sidebar controller for that activation; see isUsable).
    SidebarTabViewController(SidebarTab* owner, VLMXMLDataStore* store);
    ~SidebarTabViewController() override;

    // Made with a tab and a data store (and not invalidated since).
    bool isUsable() const { return !invalidated_ && owner_ && store_; }

    // ---- what a subclass must answer ----
    // The perspective identifier of the tab (VLMSidebarTabIdentifier…, or a
    // custom perspective's). The base stops the program: a subclass must answer it.
    virtual QString identifier() const;
    // The tab's app area; the base stops the program.
    virtual VLMAppAreaIdentifier appAreaIdentifier() const;

    // ---- what a subclass may answer ----
    // Whether the sidebar shows anything for the tab (the Inbox tab answers
    // false, and the window keeps the focus in the content pane).
    virtual bool hasSidebarContent() const { return true; }
    // The selector the add-item button sends ("addTag:"); empty: the button
    // shows a menu instead.
    virtual QString addItemButtonAction() const { return {}; }
    virtual VLISidebarOutlineViewController* outlineViewController() const { return nullptr; }
    // The same outline as the machinery's base class, for callers that do not
    // know the sidebar's own classes.
    virtual VLIOutlineViewController* baseOutlineViewController() const { return nullptr; }
    virtual VLMTabTreeController* treeController() const { return nullptr; }

    // ---- called by the tab, the sidebar and the window; nothing by default ----
    virtual void becomeActiveViewController() {}
    virtual void resignActiveViewController() {}
    // Every time the window asks the tab for its content pane.
    virtual void prepareContentViewController(ContentViewController*) {}
    virtual void performCleanup() {}
    virtual bool commitEditing() { return true; }
    virtual void pushPartialEditsForSaving() {}
    virtual void resetSidebarSelection() {}
    virtual void updateAllCounters() {}
    // Sets the invalidated mark and lets go of the tab and the data store.
    // Subclasses call the base last.
    virtual void invalidate();
    bool isInvalidated() const { return invalidated_; }

    // ---- restorable state: nothing by default ----
    void prepareDefaultState() override {}
    void restorePersistentState() override {}
    void restoreWindowState(const QVariantMap&, VLMRestorableStateRequestReason) override {}
    QVariantMap restorableWindowState(VLMRestorableStateRequestReason) override { return {}; }
    QStringList keyPathsAffectingRestorableWindowState() const override { return {}; }

    // ---- what it belongs to ----
    SidebarTab* sidebarTab() const { return owner_; }
    // The owning tab's sidebar view controller (none once the tab is gone).
    // The tab hands it over when it takes the controller, before its view loads.
    SidebarViewController* sidebarViewController() const;
    void setSidebarViewController(SidebarViewController* sidebar) { sidebarViewController_ = sidebar; }
    VLMXMLDataStore* dataStore() const { return store_; }

    // A variant of the sidebar's appearance for the outline controller.
    QString appearanceVariant() const { return appearanceVariant_; }
    void setAppearanceVariant(const QString& variant) { appearanceVariant_ = variant; }

    // Stores the widget only when it takes the keyboard focus (a focus policy
    // other than none); a widget that does not clears the field.
    void setInitialFirstResponder(QWidget* widget);

    // The keys above.
    QVariant valueForKey(const QString& key) const override;
    QString responderName() const override { return QStringLiteral("SidebarTabViewController"); }

private:
    bool invalidated_ = false;
    SidebarTab* owner_ = nullptr;
    VLMXMLDataStore* store_ = nullptr;
    SidebarViewController* sidebarViewController_ = nullptr;
    QString appearanceVariant_;
};

// ---- what the application adds to the model's tab tree controller ----
// Keeps the content controller in the tree's slot for it.
void prepareContentViewController(VLMTabTreeController* tree, ContentViewController* content);
// The content controller kept there (none when none was).
ContentViewController* contentViewController(const VLMTabTreeController* tree);

// The base for tab trees without counters: sets both counts of the cell (a
// SidebarTableCellView, or anything with the two counter setters) to 0,
// hiding both badges, and answers false.
template <class Cell>
bool updateCountersForCell(VLMTabTreeController*, Cell* cell)
{
    if (cell) {
        cell->updateNumberOfDueSoonTasks(0);
        cell->updateNumberOfOverdueTasks(0);
    }
    return false;
}

} // namespace velloc
