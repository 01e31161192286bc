#pragma once
// The base of the sidebar tabs' trees (Projects, Tags, Flagged; VLMSidebarTreeController
// is the same class): what every tab tree has besides its rows.
//
// - The perspective it shows (its settings, custom or built-in), the live
//   fetch of a custom perspective, and a slot the application keeps its
//   content view controller in (the model never looks inside).
// - The sidebar filter, picked as one of the tab's smart groups
//   (orderedSmartGroupIdentifiers; selecting one sets the filter), observable
//   under VLMTabTreeControllerSelectedSmartGroupBinding: the selected
//   VLMSmartGroup (its "identifier" by key), none when the filter is not one
//   of the tab's groups.
// - The window's focus: when the owner gives a focused-objects point, the
//   tree follows it (focusedObjects, observable), and a tab whose rows
//   depend on it rebuilds them.
// - The owner's answers (VLMTabTreeOwner): every one optional, with the
//   default a window-less tree needs.
// - The content trees that follow it (VLMContentTreeAssociation): each
//   association stops when the tab goes.
// Main thread only.

#include "VellocModel/Perspectives/VLMPerspectiveSettingsProtocol.h"
#include "VellocModel/Trees/VLMBindingPoint.h"
#include "VellocModel/Trees/VLMTreeController.h"

#include <any>
#include <functional>
#include <map>
#include <memory>

class VLMContentTreeAssociation;
class VLMLivePerspectiveFetch;
class VLMSmartGroup;
class VLMTabTreeController;

// What a tab tree asks of the window that owns it. Every answer has a
// default: a tree without such an owner (or without any owner) gets them.
// The owner interfaces derive virtually, so one window controller can answer
// every tab's (and the content's) as one owner.
class VLMTabTreeOwner : public virtual BKTreeOwner {
public:
    // Where the window keeps the projects and folders it is focused on (a
    // list of objects, VLMObjectsFromVariant); none by default: no focus.
    virtual VLMBindingPoint tabTreeControllerFocusedObjectsBindingPoint(VLMTabTreeController* tree);
    // True while the window closes or the application quits: the tree is
    // then not rebuilt. False by default.
    virtual bool tabTreeControllerShouldSkipRebuildingTree(VLMTabTreeController* tree);
    // Runs the block just before the next display (by default the run loop's
    // before-display queue).
    virtual void tabTreeControllerBeforeAnyDisplayIfNeededPerformBlock(VLMTabTreeController* tree,
                                                                       std::function<void()> block);
    // Runs what follows from a change of the tree's selection (the content
    // taking its new sources) inside the outline's batch of updates; by
    // default at once.
    virtual void tabTreeControllerSelectedNodesDidChange(VLMTabTreeController* tree, std::function<void()> block);
    // The window's smart group of active projects and folders; none by
    // default, and the tree makes its own.
    virtual VLMSmartGroup* tabTreeControllerActiveProjectsAndFoldersSmartGroup(VLMTabTreeController* tree);
    // The content tree the tab's selection drives; none by default.
    virtual BKTreeController* tabTreeControllerContentTreeController(VLMTabTreeController* tree);
    // The database the tree belongs to; by default its local store.
    virtual VLMXMLDataStore* treeControllerDataStore(VLMTreeController* tree);
};

inline const QString VLMTabTreeControllerSelectedSmartGroupBinding = QStringLiteral("selectedSmartGroup");
inline const QString VLMTabTreeControllerLivePerspectiveFetchKey = QStringLiteral("livePerspectiveFetch");
inline const QString VLMTabTreeControllerFocusedObjectsKey = QStringLiteral("focusedObjects");

class VLMTabTreeController : public VLMTreeController {
public:
    // The tree settings, when given, decide what they name; the perspective's
    // settings the rest (the sidebar filter, whether the Projects tab shows the inbox).
    VLMTabTreeController(VLMEditingContext* editingContext, VLMXMLDataStore* localDataStore, BKTreeOwner* treeOwner,
                         const VLMTreeSettings* settings = nullptr,
                         std::shared_ptr<const VLMPerspectiveSettingsProtocol> perspectiveSettings = nullptr);
    ~VLMTabTreeController() override;

    // The owner's answers, or the defaults when it gives none.
    VLMTabTreeOwner& tabOwner() const;

    // ---- the perspective ----
    const std::shared_ptr<const VLMPerspectiveSettingsProtocol>& perspectiveSettings() const { return perspectiveSettings_; }
    bool isCustomPerspective() const { return perspectiveSettings_ && perspectiveSettings_->isCustom(); }
    // A custom perspective's live fetch (the sidebar tab owns it); observable
    // under VLMTabTreeControllerLivePerspectiveFetchKey.
    VLMLivePerspectiveFetch* livePerspectiveFetch() const { return livePerspectiveFetch_; }
    void setLivePerspectiveFetch(VLMLivePerspectiveFetch* fetch);

    // The application's slot for its content view controller; kept as given.
    void prepareContentViewControllerStorage(std::any storage) { contentViewControllerStorage_ = std::move(storage); }
    const std::any& contentViewControllerStorage() const { return contentViewControllerStorage_; }

    // ---- what the owner answers ----
    VLMXMLDataStore* dataStore() const;
    BKTreeController* contentTreeController() const;
    // Runs `block` where the owner runs what follows a selection change.
    void performSelectedNodesDidChange(std::function<void()> block);
    // Runs `block` before the next display, unless the tree is gone by then.
    void performBeforeAnyDisplay(std::function<void()> block);

    // ---- sidebar filter and smart groups ----
    const QString& sidebarFilter() const { return sidebarFilter_; }
    // Announced as a change of the selected smart group; the rows follow at once.
    void setSidebarFilter(const QString& filter);
    // None by default; the tabs answer theirs.
    virtual QStringList orderedSmartGroupIdentifiers() const;
    // The tab's group of the identifier (made on first ask); none for another identifier.
    VLMSmartGroup* smartGroupWithIdentifier(const QString& identifier);
    // The group of the current filter, none when it is not one of the tab's.
    VLMSmartGroup* selectedSmartGroup() const;
    // Sets the filter the group selects; false (nothing changed) for an identifier that is not the tab's.
    bool selectSmartGroupWithIdentifier(const QString& identifier);

    // ---- focus ----
    // The projects and folders the window is focused on (empty: none), as the owner's point holds them.
    const std::vector<TDOObject*>& focusedObjects() const { return focused_; }

    // Arranges every level again, unless the owner says the tree is not to
    // be rebuilt now. Answers whether it did.
    bool rebuildTree();

    QVariant valueForKey(const QString& key) const override;

protected:
    // The setting under a VLMTreeSetting…Key: the tree settings' when they
    // name it, else the perspective's; invalid when neither does.
    QVariant initialSettingForKey(const QString& key) const;
    // Sets the first filter without announcing or arranging (subclass constructors).
    void setInitialSidebarFilter(const QString& filter) { sidebarFilter_ = filter; }
    // After the filter changed; by default arranges the tree.
    virtual void sidebarFilterDidChange();
    // After the focus changed; nothing by default.
    virtual void focusedObjectsDidChange();

private:
    friend class VLMContentTreeAssociation;
    void readFocus();

    std::shared_ptr<const VLMPerspectiveSettingsProtocol> perspectiveSettings_;
    VLMLivePerspectiveFetch* livePerspectiveFetch_ = nullptr;
    std::any contentViewControllerStorage_;
    QString sidebarFilter_;
    mutable std::map<QString, std::unique_ptr<VLMSmartGroup>> smartGroups_;
    std::vector<TDOObject*> focused_;
    platform::ObservationToken focusObservation_;
    VLMBindingPoint focusPoint_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::vector<VLMContentTreeAssociation*> associations_;
};

using VLMSidebarTreeController = VLMTabTreeController;
