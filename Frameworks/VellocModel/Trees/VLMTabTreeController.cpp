/*
 * Gives a sidebar tab's tree its filter, smart groups and focus, and sends its questions about the
 * window through tabOwner(), which finds the window's answers or a shared set of defaults. The
 * window's focus comes in through a binding point: a notice from it runs readFocus, and a real
 * change then reaches focusedObjectsDidChange. A new filter goes through setSidebarFilter, which
 * rearranges the rows between the two halves of its change notice. The destructor first turns off
 * blocks still waiting for the next display, then detaches the content associations.
 */
#include "VellocModel/Trees/VLMTabTreeController.h"

#include "Platform/RunLoop.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Objects/VLMFolder.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/Perspectives/VLMBuiltinPerspectiveSettings.h"
#include "VellocModel/Perspectives/VLMLivePerspectiveFetch.h"
#include "VellocModel/Trees/VLMContentTreeControllers.h"
#include "VellocModel/Trees/VLMSmartGroup.h"

#include <algorithm>

// ---- owner defaults ----

VLMBindingPoint VLMTabTreeOwner::tabTreeControllerFocusedObjectsBindingPoint(VLMTabTreeController*)
{
    return {};
}

bool VLMTabTreeOwner::tabTreeControllerShouldSkipRebuildingTree(VLMTabTreeController*)
{
    return false;
}

void VLMTabTreeOwner::tabTreeControllerBeforeAnyDisplayIfNeededPerformBlock(VLMTabTreeController*,
                                                                            std::function<void()> block)
{
    platform::RunLoop::beforeAnyDisplayIfNeededPerformBlock(std::move(block));
}

void VLMTabTreeOwner::tabTreeControllerSelectedNodesDidChange(VLMTabTreeController*, std::function<void()> block)
{
    if (block)
        block();
}

VLMSmartGroup* VLMTabTreeOwner::tabTreeControllerActiveProjectsAndFoldersSmartGroup(VLMTabTreeController*)
{
    return nullptr;
}

BKTreeController* VLMTabTreeOwner::tabTreeControllerContentTreeController(VLMTabTreeController*)
{
    return nullptr;
}

VLMXMLDataStore* VLMTabTreeOwner::treeControllerDataStore(VLMTreeController* tree)
{
    return tree ? tree->localDataStore() : nullptr;
}

// ---- the tab tree ----

VLMTabTreeController::VLMTabTreeController(VLMEditingContext* editingContext, VLMXMLDataStore* localDataStore,
                                           BKTreeOwner* treeOwner, const VLMTreeSettings* settings,
                                           std::shared_ptr<const VLMPerspectiveSettingsProtocol> perspectiveSettings)
    : VLMTreeController(editingContext, localDataStore, treeOwner, settings),
      perspectiveSettings_(std::move(perspectiveSettings))
{
    // The owner is asked while the tree is still being constructed, so it must not count on
    // anything a subclass adds.
    focusPoint_ = tabOwner().tabTreeControllerFocusedObjectsBindingPoint(this);
    if (focusPoint_.canRead()) {
        focusObservation_ = focusPoint_.observe([this] {
            // readFocus replaces focused_, so the old list is copied first; a notice that leads to
            // the same sections does not reach the hook.
            const std::vector<TDOObject*> before = focused_;
            readFocus();
            if (focused_ == before)
                return;
            focusedObjectsDidChange();
        });
        // The first read skips focusedObjectsDidChange: called from this constructor, it could not
        // reach a subclass's override.
        readFocus();
    }
}

VLMTabTreeController::~VLMTabTreeController()
{
    *alive_ = false;
    // The contents that follow this tab stop, and hear that they did.
    const std::vector<VLMContentTreeAssociation*> associations = std::move(associations_);
    // The loop runs over a list moved out of the member, so it does not depend on associations_
    // staying unchanged while they detach.
    for (VLMContentTreeAssociation* association : associations)
        association->detach(true);
}

VLMTabTreeOwner& VLMTabTreeController::tabOwner() const
{
    // Casting a null owner gives null too, so a tree without an owner ends at the same defaults as
    // one whose owner is of another kind.
    if (auto* owner = dynamic_cast<VLMTabTreeOwner*>(treeOwner()))
        return *owner;
    static VLMTabTreeOwner defaults;
    return defaults;
}

QVariant VLMTabTreeController::initialSettingForKey(const QString& key) const
{
    if (settings()) {
        const QVariant value = settings()->treeSettingForKey(key);
        // An invalid value means the tree settings do not name the key; a valid false or empty
        // value still wins over the perspective's.
        if (value.isValid())
            return value;
    }
    if (!perspectiveSettings_)
        return {};
    if (key == VLMTreeSettingSidebarFilterKey) {
        const QString filter = perspectiveSettings_->sidebarFilterIdentifier();
        // An empty filter counts as not set, so the answer is invalid rather than an empty string.
        return filter.isEmpty() ? QVariant() : QVariant(filter);
    }
    if (auto* builtin = dynamic_cast<const VLMBuiltinPerspectiveSettings*>(perspectiveSettings_.get())) {
        if (key == VLMTreeSettingActionFilterKey)
            return builtin->filterIdentifier();
        // Answered for the Projects content alone. There a perspective without the inbox gives a
        // valid false, while with another content tree the key stays unset.
        if (key == VLMTreeSettingShowsInboxMarkerKey && builtin->contentTree() == VLMPerspectiveContentTree::Projects)
            return builtin->shouldIncludeInbox();
    }
    return {};
}

void VLMTabTreeController::setLivePerspectiveFetch(VLMLivePerspectiveFetch* fetch)
{
    if (fetch == livePerspectiveFetch_)
        return;
    willChangeValueForKey(VLMTabTreeControllerLivePerspectiveFetchKey);
    livePerspectiveFetch_ = fetch;
    didChangeValueForKey(VLMTabTreeControllerLivePerspectiveFetchKey);
}

VLMXMLDataStore* VLMTabTreeController::dataStore() const
{
    return tabOwner().treeControllerDataStore(const_cast<VLMTabTreeController*>(this));
}

BKTreeController* VLMTabTreeController::contentTreeController() const
{
    return tabOwner().tabTreeControllerContentTreeController(const_cast<VLMTabTreeController*>(this));
}

void VLMTabTreeController::performSelectedNodesDidChange(std::function<void()> block)
{
    tabOwner().tabTreeControllerSelectedNodesDidChange(this, std::move(block));
}

void VLMTabTreeController::performBeforeAnyDisplay(std::function<void()> block)
{
    // The block may outlive the tree, so it holds the flag weakly: once the tree is gone the lock
    // fails, and while the destructor runs the flag already reads false.
    std::weak_ptr<bool> alive = alive_;
    tabOwner().tabTreeControllerBeforeAnyDisplayIfNeededPerformBlock(this, [alive, block = std::move(block)] {
        if (auto living = alive.lock(); living && *living)
            block();
    });
}

// ---- sidebar filter and smart groups ----

void VLMTabTreeController::setSidebarFilter(const QString& filter)
{
    if (filter == sidebarFilter_)
        return;
    // The selected group is worked out from the filter, so the first notice must precede the
    // assignment for observers to read the old group. The rows are arranged before the second,
    // which therefore finds them up to date.
    willChangeValueForKey(VLMTabTreeControllerSelectedSmartGroupBinding);
    sidebarFilter_ = filter;
    sidebarFilterDidChange();
    didChangeValueForKey(VLMTabTreeControllerSelectedSmartGroupBinding);
}

void VLMTabTreeController::sidebarFilterDidChange()
{
    arrangeTree();
}

QStringList VLMTabTreeController::orderedSmartGroupIdentifiers() const
{
    return {};
}

VLMSmartGroup* VLMTabTreeController::smartGroupWithIdentifier(const QString& identifier)
{
    // Checked before the map is touched, so a foreign identifier neither makes a group nor leaves
    // an empty slot.
    if (!orderedSmartGroupIdentifiers().contains(identifier))
        return nullptr;
    // The window's group of active projects and folders is shared by its tabs.
    if (identifier == VLMPerspectiveActiveProjectsSidebarFilter)
        if (VLMSmartGroup* shared = tabOwner().tabTreeControllerActiveProjectsAndFoldersSmartGroup(this))
            return shared;
    // The map owns the group, so the pointer handed out lasts as long as the tree.
    std::unique_ptr<VLMSmartGroup>& slot = smartGroups_[identifier];
    if (!slot)
        slot = VLMSmartGroup::makeSmartGroupWithIdentifier(identifier, editingContext());
    return slot.get();
}

VLMSmartGroup* VLMTabTreeController::selectedSmartGroup() const
{
    // The filter itself serves as the identifier looked up. The const is cast away because the
    // first lookup may make the group.
    return const_cast<VLMTabTreeController*>(this)->smartGroupWithIdentifier(sidebarFilter_);
}

bool VLMTabTreeController::selectSmartGroupWithIdentifier(const QString& identifier)
{
    VLMSmartGroup* group = smartGroupWithIdentifier(identifier);
    if (!group)
        return false;
    setSidebarFilter(group->sidebarFilter());
    return true;
}

// ---- focus and rebuilding ----

void VLMTabTreeController::readFocus()
{
    // An action stands for its project, a folder or project for itself, and other objects are
    // skipped. Two actions of one project plus the project itself give a single entry, at the
    // place of the first.
    std::vector<TDOObject*> focused;
    for (platform::KeyValueObservable* object : VLMObjectsFromVariant(focusPoint_.value())) {
        TDOObject* section = nullptr;
        if (auto* task = dynamic_cast<VLMTask*>(object))
            section = task->projectInfo();
        else if (dynamic_cast<VLMFolder*>(object) || dynamic_cast<VLMProjectInfo*>(object))
            section = dynamic_cast<TDOObject*>(object);
        if (section && !section->hasBeenDeletedOrInvalidated()
            && std::find(focused.begin(), focused.end(), section) == focused.end())
            focused.push_back(section);
    }
    // The comparison includes the order, so the same sections in another order count as a change.
    if (focused == focused_)
        return;
    willChangeValueForKey(VLMTabTreeControllerFocusedObjectsKey);
    focused_ = std::move(focused);
    didChangeValueForKey(VLMTabTreeControllerFocusedObjectsKey);
}

void VLMTabTreeController::focusedObjectsDidChange() {}

bool VLMTabTreeController::rebuildTree()
{
    if (tabOwner().tabTreeControllerShouldSkipRebuildingTree(this))
        return false;
    // The top level is marked as changed before arranging.
    noteChildrenOfObjectChanged(content());
    arrangeTree();
    return true;
}

QVariant VLMTabTreeController::valueForKey(const QString& key) const
{
    if (key == VLMTabTreeControllerSelectedSmartGroupBinding)
        return platform::keyValueObjectVariant(selectedSmartGroup());
    if (key == VLMTabTreeControllerLivePerspectiveFetchKey)
        return platform::keyValueObjectVariant(livePerspectiveFetch_);
    if (key == VLMTabTreeControllerFocusedObjectsKey)
        return VLMVariantFromObjects({focused_.begin(), focused_.end()});
    return VLMTreeController::valueForKey(key);
}
