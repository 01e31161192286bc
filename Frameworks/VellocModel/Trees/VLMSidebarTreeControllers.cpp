/*
 * Supplies the outlines of two sidebar tabs, one of folders and projects under an inbox row, the
 * other of tags under a no-tags row. For each, one group of methods answers which rows exist,
 * where they belong and which the sidebar filter lets through, and these answers have to agree
 * with each other. Model changes are reduced to the objects that have rows and handed to the base
 * tree. Drops and pastes are turned into moves, retagging or an insertion target, after checks
 * that refuse unsuitable rows. The tree's owner may supply hooks that configure the fetches, wrap
 * a rebuild or decide about other tags.
 */
#include "VellocModel/Trees/VLMSidebarTreeControllers.h"

#include "BKDataTypes/BKErrors.h"
#include "BKDataTypes/BKPasteboard.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Fetching/VLMDataStoreCaches.h"
#include "VellocModel/Fetching/VLMLiveFetch.h"
#include "VellocModel/Fetching/VLMPerspectiveFilters.h"
#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/Objects/VLMFolder.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/Objects/VLMTaskToTag.h"
#include "VellocModel/OutlineOrder/VLMContainerDescription.h"
#include "VellocModel/OutlineOrder/VLMFolderFunctions.h"
#include "VellocModel/OutlineOrder/VLMRankPath.h"
#include "VellocModel/RowSupport/VLMMarkers.h"
#include "VellocModel/Trees/VLMSmartGroup.h"
#include "VellocModel/VLMTr.h"

#include <algorithm>
#include <unordered_set>

namespace {

// The element type is a template parameter because a vector of folders, tags or data objects does
// not convert to a vector of the base pointer, although each element does.
template <typename T>
void appendAll(std::vector<platform::KeyValueObservable*>& out, const std::vector<T*>& objects)
{
    out.insert(out.end(), objects.begin(), objects.end());
}

} // namespace

// ---- Projects tab ----

void VLMProjectsTabTreeOwner::projectsTabTreeControllerPerformWithoutAnimation(VLMProjectsTabTreeController*,
                                                                               std::function<void()> block)
{
    // An override has to run the block: it is the rebuild itself, and focusedObjectsDidChange does
    // nothing else when there is such an owner.
    if (block)
        block();
}

void VLMProjectsTabTreeOwner::projectsTabTreeControllerConfigureInboxLiveFetch(VLMProjectsTabTreeController*, VLMLiveFetch*)
{
}

VLMProjectsTabTreeController::VLMProjectsTabTreeController(
    VLMEditingContext* editingContext, VLMXMLDataStore* localDataStore, BKTreeOwner* treeOwner,
    const VLMTreeSettings* settings, std::shared_ptr<const VLMPerspectiveSettingsProtocol> perspectiveSettings)
    : VLMTabTreeController(editingContext, localDataStore, treeOwner, settings, std::move(perspectiveSettings))
{
    const QVariant filter = initialSettingForKey(VLMTreeSettingSidebarFilterKey);
    // An invalid variant means the setting is absent, so only then does the default apply. The
    // inbox setting below is read the same way, which keeps a stored false distinct from none.
    setInitialSidebarFilter(filter.isValid() ? filter.toString() : VLMProjectsSidebarFilterActive);
    const QVariant inbox = initialSettingForKey(VLMTreeSettingShowsInboxMarkerKey);
    showsInbox_ = inbox.isValid() ? inbox.toBool() : true;
}

VLMProjectsTabTreeController::~VLMProjectsTabTreeController() = default;

QStringList VLMProjectsTabTreeController::orderedSmartGroupIdentifiers() const
{
    return VLMSmartGroup::projectSmartGroupIdentifiers();
}

void VLMProjectsTabTreeController::setShowsInboxMarker(bool shows)
{
    if (shows == showsInbox_)
        return;
    showsInbox_ = shows;
    // The marker is a child of the root, so the root's children are what has to be arranged again.
    noteChildrenOfObjectChanged(content());
}

// Made on first use and kept. The data store's caches lend their fetch when there is a store with
// caches; otherwise the controller makes and owns one. The owner gets to configure it once,
// because later calls return at the first test.
VLMLiveFetch* VLMProjectsTabTreeController::inboxTasksFetch()
{
    if (inboxFetch_)
        return inboxFetch_;
    if (VLMDataStoreCaches* caches = localDataStore() ? VLMDataStoreCaches::forDataStore(localDataStore()) : nullptr) {
        inboxFetch_ = caches->inboxTasksFetch();
    } else {
        // The owning member keeps the fetch alive, while inboxFetch_ is a plain pointer that
        // serves both cases.
        ownInboxFetch_ = VLMMakeInboxTasksLiveFetch(editingContext());
        inboxFetch_ = ownInboxFetch_.get();
    }
    if (auto* owner = dynamic_cast<VLMProjectsTabTreeOwner*>(treeOwner()))
        owner->projectsTabTreeControllerConfigureInboxLiveFetch(this, inboxFetch_);
    return inboxFetch_;
}

bool VLMProjectsTabTreeController::isFocused(const platform::KeyValueObservable* object) const
{
    const std::vector<TDOObject*>& focused = focusedObjects();
    return std::find(focused.begin(), focused.end(), object) != focused.end();
}

std::vector<platform::KeyValueObservable*> VLMProjectsTabTreeController::modelChildrenOfNode(const BKTreeNode* node) const
{
    // The root without a focus gives the inbox marker and then the top sections, a folder gives
    // its own sections, and a project or any other row gives none. isModelChildOfNode and
    // modelChildPrecedes state the same membership and order for single objects, so a change here
    // needs one there too.
    std::vector<platform::KeyValueObservable*> children;
    VLMFolder* folder = nullptr;
    if (node->isRootNode()) {
        if (!focusedObjects().empty()) {
            // Only what lies inside the focus: the inbox is not.
            std::vector<TDOObject*> live;
            // A focused object can be deleted while it is still in the focus list.
            for (TDOObject* object : focusedObjects())
                if (!object->hasBeenDeletedOrInvalidated())
                    live.push_back(object);
            appendAll(children, VLMSortedByRankPath(VLMFolder::topSectionsForSections(live),
                                                    VLMRankPathSortingContainersFirst));
            return children;
        }
        if (showsInbox_)
            children.push_back(VLMInboxMarker::inboxMarkerForEditingContext(editingContext()));
    } else {
        folder = dynamic_cast<VLMFolder*>(modelObjectOfNode(node));
        if (!folder)
            return children;
    }
    // The folder is still null at the root, which asks for the sections at the top of the library.
    appendAll(children, VLMFolderChildSections(editingContext(), folder));
    return children;
}

// Decides by the kind of row, not by its contents, so an empty folder can have children too.
bool VLMProjectsTabTreeController::canNodeHaveChildren(const BKTreeNode* node) const
{
    return node->isRootNode() || dynamic_cast<VLMFolder*>(modelObjectOfNode(node));
}

bool VLMProjectsTabTreeController::shouldShowChildObject(platform::KeyValueObservable* child, const BKTreeNode* parent) const
{
    // The focused rows are what the person chose: shown whatever the filter.
    if (parent->isRootNode() && !focusedObjects().empty())
        return true;
    return VLMSmartGroup::projectsSidebarFilterAcceptsObject(sidebarFilter(), child);
}

// A list holding null means the object sits at the top level; an empty list means it has no place
// in this tree.
std::vector<platform::KeyValueObservable*> VLMProjectsTabTreeController::parentObjectsOfObject(
    platform::KeyValueObservable* object) const
{
    auto* tdo = dynamic_cast<TDOObject*>(object);
    if (!tdo || tdo->hasBeenDeletedOrInvalidated())
        return {};
    // A focused folder or project is a top row during the focus, wherever its own folder is, so
    // this test comes before its real parent is asked for.
    if (isFocused(tdo))
        return {nullptr};
    if (auto* folder = dynamic_cast<VLMFolder*>(tdo))
        return {folder->parent()};
    if (auto* project = dynamic_cast<VLMProjectInfo*>(tdo))
        return {project->folder()};
    return {};
}

bool VLMProjectsTabTreeController::arrangesChangedChildrenOnly(const BKTreeNode* node) const
{
    // With a focus the top rows come from the focus list, which isModelChildOfNode does not
    // consult: it compares real parents. The root is therefore arranged whole in that case.
    return !node->isRootNode() || focusedObjects().empty();
}

bool VLMProjectsTabTreeController::isModelChildOfNode(platform::KeyValueObservable* object, const BKTreeNode* node) const
{
    // As modelChildrenOfNode answers: the inbox marker first at the top, then
    // the live sections of the node's folder (none: the top of the library).
    if (dynamic_cast<VLMInboxMarker*>(object))
        return node->isRootNode() && showsInbox_;
    auto* tdo = dynamic_cast<TDOObject*>(object);
    // Objects of another editing context are refused, since the children are fetched from this one
    // alone.
    if (!tdo || tdo->hasBeenDeletedOrInvalidated() || tdo->editingContext() != editingContext())
        return false;
    const VLMFolder* folder = nullptr;
    if (!node->isRootNode()) {
        folder = dynamic_cast<VLMFolder*>(modelObjectOfNode(node));
        if (!folder)
            return false;
    }
    // At the root the folder is null, so a folder or project without a parent folder compares
    // equal and belongs there.
    if (auto* child = dynamic_cast<VLMFolder*>(tdo))
        return child->parent() == folder;
    if (auto* project = dynamic_cast<VLMProjectInfo*>(tdo))
        return project->folder() == folder;
    return false;
}

bool VLMProjectsTabTreeController::modelChildPrecedes(platform::KeyValueObservable* a, platform::KeyValueObservable* b,
                                                      const BKTreeNode*) const
{
    const bool aInbox = dynamic_cast<VLMInboxMarker*>(a) != nullptr;
    const bool bInbox = dynamic_cast<VLMInboxMarker*>(b) != nullptr;
    // The marker sorts before everything else, and two markers compare as neither first, which a
    // strict ordering requires. Past this point both objects are data objects, so the static casts
    // below hold.
    if (aInbox || bInbox)
        return aInbox && !bInbox;
    return VLMFolderSectionPrecedes(static_cast<TDOObject*>(a), static_cast<TDOObject*>(b));
}

void VLMProjectsTabTreeController::objectsDidChange(const std::vector<TDOObject*>& inserted,
                                                    const std::vector<TDOObject*>& updated,
                                                    const std::vector<TDOObject*>& deleted)
{
    // Folders and projects only; a project's place and name are its root action's.
    std::vector<platform::KeyValueObservable*> objects;
    std::unordered_set<platform::KeyValueObservable*> seen;
    for (const auto* list : {&inserted, &updated, &deleted}) {
        for (TDOObject* object : *list) {
            platform::KeyValueObservable* shown = nullptr;
            // A plain action has no project information, gives null here and is left out.
            if (auto* task = dynamic_cast<VLMTask*>(object))
                shown = task->projectInfo();
            else if (dynamic_cast<VLMFolder*>(object) || dynamic_cast<VLMProjectInfo*>(object))
                shown = object;
            // A change to a project can report both its root action and its information; the set
            // makes that one entry.
            if (shown && seen.insert(shown).second)
                objects.push_back(shown);
        }
    }
    if (!objects.empty())
        noteObjectsChanged(objects);
}

bool VLMProjectsTabTreeController::supportsEdit(BKTreeEdit edit) const
{
    // Naming an edit here only opens it for the tree as a whole; canEditNode and the insertion
    // target still decide for single rows.
    return edit == BKTreeEdit::Move || edit == BKTreeEdit::Paste;
}

namespace {
// A folder, or a project as its information.
TDOObject* sectionOfNode(const BKTreeNode* node)
{
    // Rows of a content tree can represent a project by its root action, so it is mapped to the
    // project information the sidebar works with. Actions without one, deleted objects and other
    // kinds such as the inbox marker give null.
    TDOObject* object = VLMTreeController::modelObjectOfNode(node);
    if (auto* task = dynamic_cast<VLMTask*>(object))
        object = task->projectInfo();
    if (!object || object->hasBeenDeletedOrInvalidated())
        return nullptr;
    return dynamic_cast<VLMFolder*>(object) || dynamic_cast<VLMProjectInfo*>(object) ? object : nullptr;
}

// The folder a location of the sidebar puts sections in (none: the top level).
std::optional<VLMFolder*> folderOfParent(const BKTreeNode* parent)
{
    // Three answers are kept apart: no value means sections cannot go here, a null folder means
    // the top level, and a folder means inside it. Callers must test for a value before reading
    // the pointer.
    if (!parent)
        return std::nullopt;
    if (parent->isRootNode())
        return static_cast<VLMFolder*>(nullptr);
    if (auto* folder = dynamic_cast<VLMFolder*>(VLMTreeController::modelObjectOfNode(parent)); folder && !folder->hasBeenDeletedOrInvalidated())
        return folder;
    return std::nullopt;
}

// The first section row from the index on that is not among `moving`.
TDOObject* sectionBefore(BKTreeNode* parent, qsizetype index, const std::unordered_set<TDOObject*>& moving)
{
    // Row positions cannot be used as section positions: the inbox row is counted among the
    // children and the filter hides some sections. The result is therefore an object to insert
    // before, with null meaning the end. In rows Inbox, A, B, dropping A at index 1 skips A itself
    // and gives B, so A stays where it was.
    const std::vector<BKTreeNode*>& children = parent->childNodes();
    for (qsizetype i = std::max<qsizetype>(index, 0); i < qsizetype(children.size()); ++i)
        if (TDOObject* section = sectionOfNode(children[size_t(i)]); section && !moving.contains(section))
            return section;
    return nullptr;
}
} // namespace

// An action's row (of a content tree: the sidebar has none of its own).
VLMTask* plainActionOfNode(const BKTreeNode* node)
{
    auto* task = dynamic_cast<VLMTask*>(VLMTreeController::modelObjectOfNode(node));
    // Root actions are excluded because sectionOfNode treats them as projects, so no row counts as
    // both.
    return task && !task->hasBeenDeletedOrInvalidated() && !task->isProjectRoot() ? task : nullptr;
}

bool VLMProjectsTabTreeController::canEditNode(const BKTreeNode* node, BKTreeEdit edit) const
{
    // Accepting actions here lets rows dragged over from a content tree be dropped, though the
    // sidebar itself shows none.
    return edit == BKTreeEdit::Move && node && node->kind() == BKTreeNodeKind::Model
        && (sectionOfNode(node) || plainActionOfNode(node));
}

bool VLMProjectsTabTreeController::acceptsDropOnRow(const BKTreeNode* node) const
{
    // Folders are left out on purpose of this test: a drop on one goes through folderOfParent and
    // places sections inside it.
    return dynamic_cast<VLMProjectInfo*>(sectionOfNode(node)) || VLMInboxMarker::isInboxMarker(node->representedObject(), editingContext());
}

// Handles two different moves. On a project's row or the inbox row only plain actions are taken,
// and they go to the end of its contents. Anywhere else only folders and projects are taken,
// placed among the sections of a folder or the top level. One unsuitable row refuses the whole
// move before anything has changed.
bool VLMProjectsTabTreeController::moveNodesToLocation(const std::vector<BKTreeNode*>& nodes,
                                                       const BKTreeNodeInsertionLocation& location, platform::Error* outError)
{
    BKTreeNode* parent = location.parentNode();
    // The root is tested first because it is no row to drop on; it falls through to the section
    // move.
    if (parent && !parent->isRootNode() && acceptsDropOnRow(parent)) {
        // Actions onto a project's row or the inbox row: at the end of what it holds.
        if (const unsigned mask = draggingSourceOperationMaskForCurrentMove();
            mask != 0 && !(mask & (BKDragOperationMove | BKDragOperationGeneric)))
            return BKSetError(outError, BKErrorCannotPerformEdit);
        std::vector<TDOObject*> tasks;
        for (BKTreeNode* node : nodes) {
            VLMTask* task = plainActionOfNode(node);
            if (!task)
                return BKSetError(outError, BKErrorCannotPerformEdit);
            tasks.push_back(task);
        }
        // A null project here means the inbox row, as acceptsDropOnRow takes no other kind. The
        // container then stays null, which stands for the top of the inbox.
        auto* project = dynamic_cast<VLMProjectInfo*>(sectionOfNode(parent));
        VLMTask* container = project ? project->task() : nullptr;
        // These are the target's present children in order. Their number serves as the insertion
        // index: with 4 children the actions go in at 4, after the last one.
        std::vector<TDOObject*> all;
        if (container)
            for (VLMTask* child : container->children())
                all.push_back(child);
        else
            all = VLMAllChildrenForContainerDescriptionSortedByRank(
                editingContext(), VLMContainerDescription::containerDescriptionWithContainer(nullptr, VLMTaskEntityName));
        // The move is refused when an action would land below itself, as when the target lies
        // inside one of the dragged actions.
        if (!TDOObject::moveObjects(tasks, all.size(), container, VLMTaskEntityName, all, all, VLMNamedObjectRank))
            return BKSetError(outError, BKErrorMoveIntoOwnDescendant);
        return true;
    }
    const std::optional<VLMFolder*> folder = folderOfParent(parent);
    if (!folder)
        return BKSetError(outError, BKErrorInvalidInsertionLocation);
    std::vector<TDOObject*> sections;
    std::unordered_set<TDOObject*> moving;
    for (BKTreeNode* node : nodes) {
        TDOObject* section = sectionOfNode(node);
        if (!section)
            return BKSetError(outError, BKErrorCannotPerformEdit);
        // The same section may come in through more than one row; it is moved once, at its first
        // position in the selection.
        if (moving.insert(section).second)
            sections.push_back(section);
    }
    // A folder into itself or one of its own folders is refused before anything moves.
    for (VLMFolder* up = *folder; up; up = up->parent())
        if (moving.contains(up))
            return BKSetError(outError, BKErrorMoveIntoOwnDescendant);
    // A drop onto the folder itself names no position, so the sections go to the end. The anchor
    // is chosen once, before the moves, and is never a moved section, so it stays put during the
    // loop.
    TDOObject* before = location.childIndex() == BKTreeNodeInsertionLocation::OnParentIndex
        ? nullptr
        : sectionBefore(parent, location.childIndex(), moving);
    for (TDOObject* section : sections) {
        // The list is read again for every section because the previous insertion shifted it.
        // Moving A and B before Y in a folder holding X and Y first finds Y at 1, giving X, A, Y,
        // then at 2, giving X, A, B, Y. The selection's order is kept this way.
        const std::vector<TDOObject*> current = VLMFolderChildSections(editingContext(), *folder);
        const auto at = before ? std::find(current.begin(), current.end(), before) : current.end();
        if (!VLMFolderInsertInChildSectionsAtIndex(editingContext(), *folder, section, size_t(at - current.begin()), outError))
            return false;
    }
    return true;
}

std::optional<VLMPasteboardInsertionTarget> VLMProjectsTabTreeController::pasteboardInsertionTargetForLocation(
    const BKTreeNodeInsertionLocation& location, platform::Error* outError) const
{
    // Follows the same split as moveNodesToLocation, but only describes the place. A project row
    // takes pasted items as actions below its root action, the inbox row takes them into the
    // inbox, and other valid places are folders.
    BKTreeNode* parent = location.parentNode();
    if (parent && !parent->isRootNode() && acceptsDropOnRow(parent)) {
        VLMPasteboardInsertionTarget target;
        if (auto* project = dynamic_cast<VLMProjectInfo*>(sectionOfNode(parent))) {
            target.kind = VLMPasteboardInsertionTarget::Kind::Action;
            target.container = project->task();
        } else {
            target.kind = VLMPasteboardInsertionTarget::Kind::Inbox;
        }
        return target;
    }
    const std::optional<VLMFolder*> folder = folderOfParent(parent);
    if (!folder) {
        BKSetError(outError, BKErrorCannotPerformEdit);
        return std::nullopt;
    }
    VLMPasteboardInsertionTarget target;
    target.kind = VLMPasteboardInsertionTarget::Kind::Folder;
    target.container = *folder;
    // Nothing is being moved out of the outline during a paste, so no row needs to be skipped.
    target.before = sectionBefore(parent, BKTreeNodeInsertionLocationGetChildIndex(location), {});
    return target;
}

platform::KeyValueObservable* VLMProjectsTabTreeController::representedObjectForPastedObject(TDOObject* object) const
{
    // A pasted project arrives as its root action, while its sidebar row represents the project
    // information; without this mapping the new row would not be found.
    if (auto* task = dynamic_cast<VLMTask*>(object); task && task->projectInfo())
        return task->projectInfo();
    return object;
}

void VLMProjectsTabTreeController::focusedObjectsDidChange()
{
    // Another focus is another outline, not an animated edit of this one.
    auto rebuild = [this] { rebuildTree(); };
    // The owner receives the rebuild as a block so it can wrap it. With an owner of another kind,
    // or none, it simply runs.
    if (auto* owner = dynamic_cast<VLMProjectsTabTreeOwner*>(treeOwner()))
        owner->projectsTabTreeControllerPerformWithoutAnimation(this, rebuild);
    else
        rebuild();
}

// ---- retagging ----

void VLMRetagTasks(const std::vector<VLMTask*>& tasks, VLMContext* tag, bool removeOtherTags)
{
    // Null, deleted and repeated entries are dropped while the first order is kept, so each action
    // is changed once.
    std::vector<VLMTask*> live;
    for (VLMTask* task : tasks)
        if (task && !task->hasBeenDeletedOrInvalidated() && std::find(live.begin(), live.end(), task) == live.end())
            live.push_back(task);
    if (!tag) {
        // No tag means untagging: every tag goes, and removeOtherTags makes no difference.
        for (VLMTask* task : live)
            task->removeTags(task->orderedTags());
        return;
    }
    std::vector<VLMTask*> adding;
    // Actions that already carry the tag are left alone, so they do not get a second link to it.
    for (VLMTask* task : live)
        if (!task->tags().contains(tag))
            adding.push_back(task);
    if (!adding.empty())
        VLMTaskToTag::addTasksToTag(adding, tag);
    if (!removeOtherTags)
        return;
    // Runs after the tag was added, so an action going from tag A to tag B holds both for a moment
    // and never passes through having none. The target is taken out of the list first, so an
    // action holding only that tag is not touched.
    for (VLMTask* task : live) {
        std::vector<VLMContext*> others = task->orderedTags();
        std::erase(others, tag);
        if (!others.empty())
            task->removeTags(others);
    }
}

// ---- Tags tab ----

void VLMTagsTabTreeOwner::tagsTabTreeControllerConfigureUntaggedTasksLiveFetch(VLMTagsTabTreeController*, VLMLiveFetch*)
{
}

bool VLMTagsTabTreeOwner::tagsTabTreeControllerShouldUpdateCounters(VLMTagsTabTreeController*)
{
    // This default, and the one below, apply to owners that do not override them: counters are
    // updated, and a move adds a tag without taking others away.
    return true;
}

bool VLMTagsTabTreeOwner::tagsTabTreeControllerShouldRemoveOtherTagsAfterMovingNodes(VLMTagsTabTreeController*)
{
    return false;
}

VLMTagsTabTreeController::VLMTagsTabTreeController(VLMEditingContext* editingContext, VLMXMLDataStore* localDataStore,
                                                   BKTreeOwner* treeOwner, const VLMTreeSettings* settings,
                                                   std::shared_ptr<const VLMPerspectiveSettingsProtocol> perspectiveSettings)
    : VLMTabTreeController(editingContext, localDataStore, treeOwner, settings, std::move(perspectiveSettings))
{
    const QVariant filter = initialSettingForKey(VLMTreeSettingSidebarFilterKey);
    setInitialSidebarFilter(filter.isValid() ? filter.toString() : VLMPerspectiveActiveTagsSidebarFilter);
    // Must follow the initial filter, because the predicate is made from it; shouldShowChildObject
    // reads it from the first arrangement on.
    predicate_ = tagFilterPredicateForTagModeSidebarFilter(sidebarFilter());
    // The untagged row's counts are the no-tags marker's.
    VLMNoTagsMarker* marker = VLMNoTagsMarker::noTagsMarkerForEditingContext(editingContext);
    // Tags report their counts through objectsDidChange, but the marker is no data object and
    // never appears there, so its two counts are observed one by one.
    for (const QString& key : {VLMContextTotalNumberOfDueSoonTasks, VLMContextTotalNumberOfOverdueTasks})
        markerObservations_.push_back(marker->addObserver(key, 0, [this](const platform::KeyValueChange& change) {
            // The notice sent before a change still has the old count; only the one after it asks
            // for an update.
            if (!change.isPrior)
                scheduleCounterUpdate();
        }));
}

VLMTagsTabTreeController::~VLMTagsTabTreeController() = default;

QStringList VLMTagsTabTreeController::orderedSmartGroupIdentifiers() const
{
    return VLMSmartGroup::tagSmartGroupIdentifiers();
}

void VLMTagsTabTreeController::sidebarFilterDidChange()
{
    // The predicate has to be replaced before the tree is arranged, since arranging filters the
    // tags with it.
    predicate_ = tagFilterPredicateForTagModeSidebarFilter(sidebarFilter());
    // The content pairs its action filter with this one.
    needsTaskPredicatesUpdated_ = true;
    arrangeTree();
}

void VLMTagsTabTreeController::setShowsNoTagsMarker(bool shows)
{
    if (shows == showsNoTags_)
        return;
    showsNoTags_ = shows;
    noteChildrenOfObjectChanged(content());
}

// Gives null when there is no owner or it lacks the tag hooks, so every caller has to test the
// result and choose its own default.
VLMTagsTabTreeOwner* VLMTagsTabTreeController::tagsOwner() const
{
    return dynamic_cast<VLMTagsTabTreeOwner*>(treeOwner());
}

VLMLiveFetch* VLMTagsTabTreeController::untaggedTasksFetch()
{
    // Made on first use and owned here, with no shared cache asked. The owner configures it once,
    // right after it is made.
    if (!untaggedFetch_) {
        untaggedFetch_ = VLMMakeUntaggedTasksLiveFetch(editingContext());
        if (VLMTagsTabTreeOwner* owner = tagsOwner())
            owner->tagsTabTreeControllerConfigureUntaggedTasksLiveFetch(this, untaggedFetch_.get());
    }
    return untaggedFetch_.get();
}

// Passing null stops the updates, even one already queued, because the queued block looks at the
// field again. Setting an updater does not ask for an update by itself.
void VLMTagsTabTreeController::setCounterUpdating(VLMTagsTabTreeCounterUpdating* updater)
{
    counterUpdating_ = updater;
}

void VLMTagsTabTreeController::scheduleCounterUpdate()
{
    // Without an updater nothing is queued, and a pending update covers all changes made before it
    // runs.
    if (!updatesCounters() || !counterUpdating_ || counterUpdateQueued_)
        return;
    // Many changes before one display make one update.
    counterUpdateQueued_ = true;
    performBeforeAnyDisplay([this] {
        // Cleared before the update runs, so a change made during it can queue the next one.
        counterUpdateQueued_ = false;
        VLMTagsTabTreeOwner* owner = tagsOwner();
        // The owner is asked at the time of the update, not when it was queued. A tree without
        // such an owner updates its counters.
        if (counterUpdating_ && (!owner || owner->tagsTabTreeControllerShouldUpdateCounters(this)))
            counterUpdating_->tagsTabTreeControllerUpdateAllCounters(this);
    });
}

bool VLMTagsTabTreeController::canEditNode(const BKTreeNode* node, BKTreeEdit edit) const
{
    // Only live actions, including the root actions of projects, can be moved. The tag rows
    // themselves are no actions, so they cannot be dragged to another place here.
    auto* task = dynamic_cast<VLMTask*>(modelObjectOfNode(node));
    return edit == BKTreeEdit::Move && node->kind() == BKTreeNodeKind::Model && task && !task->hasBeenDeletedOrInvalidated();
}

bool VLMTagsTabTreeController::acceptsDropOnRow(const BKTreeNode* node) const
{
    platform::KeyValueObservable* object = node->representedObject();
    // For these two kinds of row the represented object is the tag or the marker itself. The
    // methods below rely on there being no third kind: whatever is not a tag is the no-tags row.
    return dynamic_cast<VLMContext*>(object) || VLMNoTagsMarker::isNoTagsMarker(object);
}

BKTreeNodeInsertionLocation VLMTagsTabTreeController::insertionLocationForProposedLocation(
    const BKTreeNodeInsertionLocation& location, const std::vector<BKTreeNode*>& draggingNodes, const BKDraggingInfo* info)
{
    BKTreeNode* parent = location.parentNode();
    // A drop has to be onto a row, because tags given to an action have no position between rows.
    // Everything else gets a default location, and the base then judges what passes.
    if (!BKTreeNodeInsertionLocationIsOnParent(location) || !parent || parent->isRootNode() || !acceptsDropOnRow(parent))
        return {};
    return VLMTreeController::insertionLocationForProposedLocation(location, draggingNodes, info);
}

std::optional<VLMPasteboardInsertionTarget> VLMTagsTabTreeController::pasteboardInsertionTargetForLocation(
    const BKTreeNodeInsertionLocation& location, platform::Error* outError) const
{
    BKTreeNode* parent = location.parentNode();
    if (!parent || parent->isRootNode() || !acceptsDropOnRow(parent)) {
        BKSetError(outError, BKErrorCannotPerformEdit);
        return std::nullopt;
    }
    VLMPasteboardInsertionTarget target;
    if (auto* tag = dynamic_cast<VLMContext*>(parent->representedObject())) {
        // Items pasted onto a tag get that tag as their container. The no-tags row has none to
        // give, so items pasted there go to the inbox.
        target.kind = VLMPasteboardInsertionTarget::Kind::Tag;
        target.container = tag;
    } else {
        target.kind = VLMPasteboardInsertionTarget::Kind::Inbox;
    }
    return target;
}

bool VLMTagsTabTreeController::canMoveKindsToTarget(const std::vector<VLMPastedItemKind>& kinds,
                                                    const VLMPasteboardInsertionTarget&) const
{
    // A move here only changes tags: actions and projects carry them.
    return std::all_of(kinds.begin(), kinds.end(), [](VLMPastedItemKind kind) {
        // One other kind spoils the whole set: an action with a project is accepted, an action
        // with a folder is not.
        return kind == VLMPastedItemKind::Action || kind == VLMPastedItemKind::Project;
    });
}

bool VLMTagsTabTreeController::moveNodesToLocation(const std::vector<BKTreeNode*>& nodes,
                                                   const BKTreeNodeInsertionLocation& location, platform::Error* outError)
{
    BKTreeNode* parent = location.parentNode();
    if (!parent || parent->isRootNode() || !acceptsDropOnRow(parent))
        return BKSetError(outError, BKErrorCannotPerformEdit);
    const std::vector<VLMTask*> tasks = tasksForNodes(nodes);
    // The sizes differ when some row stands for no action. With 3 rows and 2 actions the whole
    // move is refused, so no part of a selection is left behind unnoticed.
    if (tasks.empty() || tasks.size() != nodes.size())
        return BKSetError(outError, BKErrorCannotPerformEdit);
    // Null here means the no-tags row, and VLMRetagTasks takes null as removing every tag.
    auto* tag = dynamic_cast<VLMContext*>(parent->representedObject());
    const unsigned mask = draggingSourceOperationMaskForCurrentMove();
    const bool moveAllowed = mask == 0 || (mask & BKDragOperationMove);
    VLMTagsTabTreeOwner* owner = tagsOwner();
    // Other tags go only if the drag allows moving and the owner agrees. A drag limited to copying
    // therefore only adds the tag, and without an owner the others stay.
    const bool removeOthers = moveAllowed && owner && owner->tagsTabTreeControllerShouldRemoveOtherTagsAfterMovingNodes(this);
    VLMRetagTasks(tasks, tag, removeOthers);
    return true;
}

// Does the same retagging for actions given directly instead of by a drag, so no operation mask is
// looked at. It also brackets the change itself under its own name, which moveNodesToLocation does
// not do.
bool VLMTagsTabTreeController::moveTasksToNode(const std::vector<VLMTask*>& tasks, BKTreeNode* node,
                                               platform::Error* outError)
{
    std::vector<VLMTask*> live;
    for (VLMTask* task : tasks)
        if (task && !task->hasBeenDeletedOrInvalidated())
            live.push_back(task);
    // A row that has left the tree or belongs to another controller is treated as no target, which
    // leads to the refusal below.
    platform::KeyValueObservable* object = node && node->inTree() && node->controller() == this ? node->representedObject()
                                                                                                : nullptr;
    auto* tag = dynamic_cast<VLMContext*>(object);
    const bool noTags = object && VLMNoTagsMarker::isNoTagsMarker(object);
    // All refusals come before beginModelChange, so a change that was opened is always closed
    // again. A deleted tag is refused as well, since its row can still be there.
    if (live.empty() || (!tag && !noTags) || (tag && tag->hasBeenDeletedOrInvalidated()))
        return BKSetError(outError, BKErrorCannotPerformEdit);
    VLMTagsTabTreeOwner* owner = tagsOwner();
    const bool removeOthers = owner && owner->tagsTabTreeControllerShouldRemoveOtherTagsAfterMovingNodes(this);
    beginModelChange();
    VLMRetagTasks(live, tag, removeOthers);
    endModelChange(VLMTr::tr("Change Tags"));
    return true;
}

std::vector<platform::KeyValueObservable*> VLMTagsTabTreeController::modelChildrenOfNode(const BKTreeNode* node) const
{
    std::vector<platform::KeyValueObservable*> children;
    if (node->isRootNode()) {
        // The marker goes in before the tags, which makes it the first row whenever it is shown.
        if (showsNoTags_)
            children.push_back(VLMNoTagsMarker::noTagsMarkerForEditingContext(editingContext()));
        appendAll(children, editingContext()->topLevelTags());
    } else if (auto* tag = dynamic_cast<VLMContext*>(modelObjectOfNode(node))) {
        appendAll(children, tag->childTags());
    }
    return children;
}

bool VLMTagsTabTreeController::canNodeHaveChildren(const BKTreeNode* node) const
{
    // The no-tags row never has children, while a tag may have them even when it holds none yet.
    return node->isRootNode() || dynamic_cast<VLMContext*>(modelObjectOfNode(node));
}

bool VLMTagsTabTreeController::shouldShowChildObject(platform::KeyValueObservable* child, const BKTreeNode*) const
{
    // No predicate means every tag is shown. The filter applies to tags at each level, not only
    // the top one.
    if (auto* tag = dynamic_cast<VLMContext*>(child))
        return !predicate_ || predicate_->evaluateWithObject(tag);
    return true; // the no-tags marker
}

std::vector<platform::KeyValueObservable*> VLMTagsTabTreeController::parentObjectsOfObject(
    platform::KeyValueObservable* object) const
{
    if (VLMNoTagsMarker::isNoTagsMarker(object))
        return {nullptr}; // the top row
    auto* tag = dynamic_cast<VLMContext*>(object);
    if (!tag || tag->hasBeenDeletedOrInvalidated())
        return {};
    // A tag without a parent gives a list holding null, which means the top level, as for the
    // marker above. The empty list above means the object has no row here.
    return {tag->parent()};
}

void VLMTagsTabTreeController::objectsDidChange(const std::vector<TDOObject*>& inserted,
                                                const std::vector<TDOObject*>& updated,
                                                const std::vector<TDOObject*>& deleted)
{
    std::vector<platform::KeyValueObservable*> objects;
    for (const auto* list : {&inserted, &updated, &deleted})
        for (TDOObject* object : *list)
            if (dynamic_cast<VLMContext*>(object))
                objects.push_back(object);
    // Changes without a tag among them neither touch the rows nor ask for counters.
    if (objects.empty())
        return;
    noteObjectsChanged(objects);
    // A tag's counts are among its values.
    scheduleCounterUpdate();
}

bool VLMTagsTabTreeController::supportsEdit(BKTreeEdit edit) const
{
    // As in the projects tab, this opens the edit kinds in general. Here a move changes tags and
    // leaves the order of the rows alone.
    return edit == BKTreeEdit::Move || edit == BKTreeEdit::Paste;
}
