/*
 * Shows the actions of the tags chosen in the sidebar, and of the no-tags row, as a tree. The
 * sidebar's selection becomes sources_, the top level; modelChildrenOfNode lists each level below
 * from tag links, child tags, child actions or the untagged set. Tag rows can also be updated for
 * changed children alone, through isModelChildOfNode and modelChildPrecedes, which must agree with
 * the full listing. objectsDidChange turns a change in the data into queued notes for the affected
 * levels and keeps the untagged set current once it has been built. Edits in a tag's row work on
 * the links to the tag and their order there.
 */
#include "VellocModel/Trees/VLMTagsContentTreeController.h"

#include "BKDataTypes/BKErrors.h"
#include "Platform/NotificationCenter.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Fetching/VLMFetchPredicates.h"
#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Objects/VLMModel.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/Objects/VLMTaskToTag.h"
#include "VellocModel/OutlineOrder/VLMRankPath.h"
#include "VellocModel/RowSupport/VLMMarkers.h"
#include "VellocModel/TesselDataObjects/TDONotifications.h"
#include "VellocModel/Trees/VLMSidebarTreeControllers.h"
#include "VellocModel/VLMTr.h"

#include <algorithm>
#include <map>
#include <unordered_set>

namespace {

bool isLiveTag(const platform::KeyValueObservable* object)
{
    auto* tag = dynamic_cast<const VLMContext*>(object);
    return tag && !tag->hasBeenDeletedOrInvalidated();
}

// A row that holds actions of many containers: a tag's or the no-tags row.
bool isTagLikeRow(const BKTreeNode* node)
{
    // The root is ruled out before its represented object is looked at.
    if (!node || node->isRootNode())
        return false;
    platform::KeyValueObservable* object = node->representedObject();
    return dynamic_cast<VLMContext*>(object) || VLMNoTagsMarker::isNoTagsMarker(object);
}

// The tag's links, unordered: what reads every action of a large tag without sorting them.
const std::vector<TDOObject*>& linksOfTag(const VLMContext* tag)
{
    static const TDOEntity* const links = VLMModel().entityNamed(VLMTaskToTagEntityName);
    return tag->objectsReferencing(links, VLMTaskToTag::TagIndex);
}

// The action's link to the tag; none when it does not carry the tag.
VLMTaskToTag* linkBetween(const VLMTask* task, const VLMContext* tag)
{
    static const TDOEntity* const links = VLMModel().entityNamed(VLMTaskToTagEntityName);
    // The search goes through the action's links rather than the tag's, which may number
    // thousands. A deleted link does not count, so an action just untagged is no longer found.
    for (TDOObject* object : task->objectsReferencing(links, VLMTaskToTag::TaskIndex))
        if (auto* link = static_cast<VLMTaskToTag*>(object); link->tag() == tag && !link->hasBeenDeletedOrInvalidated())
            return link;
    return nullptr;
}

// The tag's actions in its order (VLMContext::orderedTasks), each link's rank
// read once rather than at every comparison: a tag row of thousands of
// actions is arranged at every change of one of them.
std::vector<VLMTask*> orderedTasksOfTag(const VLMContext* tag)
{
    // The identifier is a pointer into the link, which spares a string copy per entry; entries
    // must not outlive the links.
    struct Entry {
        qint64 rank;
        const QString* identifier;
        VLMTask* task;
    };
    std::vector<Entry> entries;
    const std::vector<TDOObject*>& links = linksOfTag(tag);
    entries.reserve(links.size());
    for (TDOObject* object : links) {
        auto* link = static_cast<VLMTaskToTag*>(object);
        // A link that has no action gives no row.
        if (VLMTask* task = link->task())
            entries.push_back({link->rankInTag(), &link->persistentIdentifier(), task});
    }
    // The identifier settles equal ranks, so the order is the same at each arrangement: ranks 10,
    // 10 and 5 with identifiers b, a and c give c, a, b. modelChildPrecedes must keep to the same
    // rule.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.rank != b.rank ? a.rank < b.rank : *a.identifier < *b.identifier;
    });
    std::vector<VLMTask*> tasks;
    tasks.reserve(entries.size());
    for (const Entry& entry : entries)
        tasks.push_back(entry.task);
    return tasks;
}

// The action of the nearest action row before `index` among the parent's
// rows, the moving ones left out; none when there is none (the front).
VLMTask* taskBeforeIndex(BKTreeNode* parent, qsizetype index, const std::vector<VLMTask*>& moving)
{
    const std::vector<BKTreeNode*>& children = parent->childNodes();
    // The search starts at the end for a drop on the parent itself or an index past the rows. With
    // rows A, B, C, index 2 and B moving, end is 2, B is passed over and A is the answer; index 0
    // leaves nothing to look at and gives none. Child tags are passed over too, as they are not
    // actions.
    qsizetype end = qsizetype(children.size());
    if (index != BKTreeNodeInsertionLocation::OnParentIndex && index < end)
        end = index;
    for (qsizetype i = end - 1; i >= 0; --i) {
        auto* task = dynamic_cast<VLMTask*>(VLMTreeController::modelObjectOfNode(children[size_t(i)]));
        if (task && std::find(moving.begin(), moving.end(), task) == moving.end())
            return task;
    }
    return nullptr;
}

} // namespace

// ---- owner defaults ----

VLMTagsTabTreeController* VLMTagsContentTreeOwner::tagsContentTreeControllerTagsTabTreeController(VLMTagsContentTreeController*)
{
    return nullptr;
}

bool VLMTagsContentTreeOwner::tagsContentTreeControllerShouldRemoveOtherTagsAfterMovingNodes(VLMTagsContentTreeController*)
{
    return false;
}

// ---- the tree ----

VLMTagsContentTreeController::VLMTagsContentTreeController(VLMEditingContext* editingContext,
                                                           VLMXMLDataStore* localDataStore, BKTreeOwner* treeOwner,
                                                           const VLMTreeSettings* settings)
    : VLMContentTreeController(editingContext, localDataStore, treeOwner, settings),
      untaggedPredicate_(VLMTaskUntaggedActionPredicate())
{
    // The untagged set names objects a reset invalidates; it is made again when next asked for.
    willReset_ = platform::NotificationCenter::defaultCenter().addObserver(
        TDOEditingContextWillResetNotification, static_cast<TDOEditingContext*>(editingContext),
        [this](const platform::Notification&) {
            // The flag must fall together with the set: were the set only emptied,
            // buildUntaggedIfNeeded would return early and the no-tags row would stay empty.
            untaggedBuilt_ = false;
            untagged_.clear();
        });
}

VLMTagsContentTreeController::~VLMTagsContentTreeController() = default;

VLMTagsTabTreeController* VLMTagsContentTreeController::tagsTabTreeController() const
{
    auto* owner = dynamic_cast<VLMTagsContentTreeOwner*>(treeOwner());
    return owner ? owner->tagsContentTreeControllerTagsTabTreeController(const_cast<VLMTagsContentTreeController*>(this))
                 : nullptr;
}

void VLMTagsContentTreeController::setSourceObjects(const std::vector<platform::KeyValueObservable*>& sources)
{
    // Takes live tags and the no-tags marker, each once, in the order given, which is also the
    // order of the top rows. Selected objects of other kinds drop out here, so callers can pass a
    // whole selection.
    std::vector<platform::KeyValueObservable*> kept;
    for (platform::KeyValueObservable* source : sources)
        if ((isLiveTag(source) || VLMNoTagsMarker::isNoTagsMarker(source))
            && std::find(kept.begin(), kept.end(), source) == kept.end())
            kept.push_back(source);
    if (kept == sources_)
        return;
    sources_ = std::move(kept);
    // Only the top level is listed from sources_, so the levels below need no note.
    noteChildrenOfObjectChanged(content());
}

bool VLMTagsContentTreeController::isSource(const platform::KeyValueObservable* object) const
{
    return std::find(sources_.begin(), sources_.end(), object) != sources_.end();
}

// ---- rows ----

bool VLMTagsContentTreeController::isUntaggedMember(const VLMTask* task) const
{
    // The deletion test comes first, so the predicate never sees an invalidated action.
    return task && !task->hasBeenDeletedOrInvalidated() && untaggedPredicate_->evaluateWithObject(task);
}

void VLMTagsContentTreeController::buildUntaggedIfNeeded() const
{
    if (untaggedBuilt_)
        return;
    untaggedBuilt_ = true;
    // One pass over the actions registered in the context; after it, updateUntagged keeps the set
    // right one action at a time, until a reset.
    for (TDOObject* object : editingContext()->registeredObjects(VLMTaskEntityName))
        if (auto* task = static_cast<VLMTask*>(object); isUntaggedMember(task))
            untagged_.insert(task);
}

bool VLMTagsContentTreeController::updateUntagged(VLMTask* task)
{
    // Before the set is built there is nothing to keep up: the later build reads the actions as
    // they are then.
    if (!untaggedBuilt_ || !task)
        return false;
    // Answers true only when the action enters or leaves the set. A deleted action is no member,
    // so it leaves here and its pointer does not linger.
    const bool member = isUntaggedMember(task);
    if (member == untagged_.contains(task))
        return false;
    if (member)
        untagged_.insert(task);
    else
        untagged_.remove(task);
    return true;
}

std::vector<platform::KeyValueObservable*> VLMTagsContentTreeController::modelChildrenOfNode(const BKTreeNode* node) const
{
    std::vector<platform::KeyValueObservable*> out;
    if (node->isRootNode()) {
        for (platform::KeyValueObservable* source : sources_) {
            if (auto* tag = dynamic_cast<VLMContext*>(source)) {
                if (tag->hasBeenDeletedOrInvalidated())
                    continue;
                // A tag below another source shows inside it.
                bool inside = false;
                // The walk goes all the way up, not just to the parent: with a tag and its
                // grandchild both chosen, the grandchild gets no top row even when the tag between
                // them is not a source.
                for (VLMContext* up = tag->parent(); up && !inside; up = up->parent())
                    inside = isSource(up);
                if (!inside)
                    out.push_back(tag);
            } else {
                out.push_back(source);
            }
        }
        return out;
    }
    platform::KeyValueObservable* object = node->representedObject();
    if (auto* tag = dynamic_cast<VLMContext*>(object)) {
        // Actions first, then child tags: modelChildPrecedes relies on the same order.
        for (VLMTask* task : orderedTasksOfTag(tag))
            out.push_back(task);
        for (VLMContext* child : tag->childTags())
            out.push_back(child);
    } else if (VLMNoTagsMarker::isNoTagsMarker(object)) {
        buildUntaggedIfNeeded();
        std::vector<VLMTask*> top;
        // An untagged action whose parent is untagged too is left out, since it shows below that
        // parent. With A and its child B both untagged, only A is listed here and B comes with A's
        // children.
        for (VLMTask* task : untagged_)
            if (!untagged_.contains(task->parent()))
                top.push_back(task);
        // The set keeps no outline order, so the rows are sorted by their place in the outline.
        for (VLMTask* task : VLMSortedByRankPath(top, VLMRankPathSortingContainersFirst))
            out.push_back(task);
    } else if (auto* task = dynamic_cast<VLMTask*>(object); task && !task->isProjectRoot()) {
        // All children are listed, tagged or not; a project root has none here, in line with
        // canNodeHaveChildren.
        for (VLMTask* child : task->children())
            out.push_back(child);
    }
    return out;
}

bool VLMTagsContentTreeController::canNodeHaveChildren(const BKTreeNode* node) const
{
    // True even for a tag with no actions, so that something can be put into it.
    if (node->isRootNode() || isTagLikeRow(node))
        return true;
    // A tagged project is a row of its own, as an action.
    auto* task = dynamic_cast<VLMTask*>(modelObjectOfNode(node));
    return task && !task->isProjectRoot();
}

bool VLMTagsContentTreeController::actionRowIsShown(const VLMTask* task) const
{
    // A tagged project's row has nothing below it to keep it.
    return taskMatches(task) || (!task->isProjectRoot() && taskIsShown(task));
}

bool VLMTagsContentTreeController::hasShownRows(const VLMContext* tag) const
{
    // Order does not matter here, so the links are read unsorted, and the search ends at the first
    // shown action. The child tags are asked only when the tag's own actions give none.
    for (TDOObject* object : linksOfTag(tag))
        if (VLMTask* task = static_cast<VLMTaskToTag*>(object)->task(); task && actionRowIsShown(task))
            return true;
    for (VLMContext* child : tag->childTags())
        if (hasShownRows(child))
            return true;
    return false;
}

bool VLMTagsContentTreeController::shouldShowChildObject(platform::KeyValueObservable* child, const BKTreeNode* parent) const
{
    if (parent->isRootNode())
        return true; // a chosen tag is shown, whatever its actions
    // One cast and an entity test: a tag row asks this of each of its thousands of actions.
    auto* object = dynamic_cast<TDOObject*>(child);
    // A child that is not a data object has no deletion state or filter to test, so it is shown.
    if (!object)
        return true;
    if (object->hasBeenDeletedOrInvalidated())
        return false;
    // The entity name is what makes the static casts below valid; it must be tested before them.
    if (object->entityName() == VLMTaskEntityName)
        return actionRowIsShown(static_cast<VLMTask*>(object));
    if (object->entityName() == VLMContextEntityName)
        return hasShownRows(static_cast<VLMContext*>(object));
    return true;
}

bool VLMTagsContentTreeController::arrangesChangedChildrenOnly(const BKTreeNode* node) const
{
    // The top level, the no-tags row and the action rows are arranged whole. modelChildPrecedes
    // counts on this, as it takes the node's object for a tag without testing it.
    return !node->isRootNode() && dynamic_cast<VLMContext*>(node->representedObject());
}

bool VLMTagsContentTreeController::isModelChildOfNode(platform::KeyValueObservable* object, const BKTreeNode* node) const
{
    // Must accept the same children as the tag branch of modelChildrenOfNode: actions linked to
    // the tag, and tags directly below it. A wider or narrower test would make a partial update
    // differ from a full one.
    auto* tag = dynamic_cast<VLMContext*>(node->representedObject());
    auto* child = dynamic_cast<TDOObject*>(object);
    if (!tag || !child || child->hasBeenDeletedOrInvalidated())
        return false;
    if (child->entityName() == VLMTaskEntityName)
        return linkBetween(static_cast<VLMTask*>(child), tag) != nullptr;
    if (child->entityName() == VLMContextEntityName)
        return static_cast<VLMContext*>(child)->parent() == tag;
    return false;
}

bool VLMTagsContentTreeController::modelChildPrecedes(platform::KeyValueObservable* a, platform::KeyValueObservable* b,
                                                      const BKTreeNode* node) const
{
    // The tag's actions in its order (orderedTasksOfTag), then its child tags in theirs.
    auto* tag = static_cast<VLMContext*>(node->representedObject());
    auto* x = static_cast<TDOObject*>(a);
    auto* y = static_cast<TDOObject*>(b);
    const bool xIsTask = x->entityName() == VLMTaskEntityName;
    const bool yIsTask = y->entityName() == VLMTaskEntityName;
    if (xIsTask != yIsTask)
        return xIsTask;
    if (xIsTask) {
        // Both actions must be linked to the tag, as isModelChildOfNode tests: the links are used
        // without a null check.
        const VLMTaskToTag* lx = linkBetween(static_cast<VLMTask*>(x), tag);
        const VLMTaskToTag* ly = linkBetween(static_cast<VLMTask*>(y), tag);
        if (lx->rankInTag() != ly->rankInTag())
            return lx->rankInTag() < ly->rankInTag();
        return lx->persistentIdentifier() < ly->persistentIdentifier();
    }
    const auto* tx = static_cast<VLMContext*>(x);
    const auto* ty = static_cast<VLMContext*>(y);
    if (tx->rank() != ty->rank())
        return tx->rank() < ty->rank();
    return tx->persistentIdentifier() < ty->persistentIdentifier();
}

std::vector<platform::KeyValueObservable*> VLMTagsContentTreeController::parentObjectsOfObject(
    platform::KeyValueObservable* object) const
{
    // A null entry stands for the top level.
    if (VLMNoTagsMarker::isNoTagsMarker(object))
        return {nullptr};
    if (auto* tag = dynamic_cast<VLMContext*>(object)) {
        if (tag->hasBeenDeletedOrInvalidated())
            return {};
        std::vector<platform::KeyValueObservable*> parents;
        // A chosen tag may be at the top or inside its parent, so both are named: these are the
        // places to look, not proof of a row there. With a tag and its child both chosen, the
        // child gives the top level and its parent, though modelChildrenOfNode lists it only in
        // the latter.
        if (isSource(tag))
            parents.push_back(nullptr);
        if (tag->parent())
            parents.push_back(tag->parent());
        return parents;
    }
    auto* task = dynamic_cast<VLMTask*>(object);
    if (!task || task->hasBeenDeletedOrInvalidated())
        return {};
    // Every row it may be in: its tags', the no-tags row, its parent action's.
    std::vector<platform::KeyValueObservable*> parents;
    for (VLMContext* tag : task->orderedTags())
        parents.push_back(tag);
    // The same rule as in the no-tags listing: an action below an untagged parent is not directly
    // in that row. Until the set is built, the row has not been listed and holds nothing.
    if (untaggedBuilt_ && untagged_.contains(task) && !untagged_.contains(task->parent()))
        parents.push_back(VLMNoTagsMarker::noTagsMarkerForEditingContext(editingContext()));
    // A project's row never has children here, so the project root is not named as a parent.
    if (VLMTask* parent = task->parent(); parent && !parent->isProjectRoot())
        parents.push_back(parent);
    return parents;
}

void VLMTagsContentTreeController::objectsDidChange(const std::vector<TDOObject*>& inserted,
                                                    const std::vector<TDOObject*>& updated,
                                                    const std::vector<TDOObject*>& deleted)
{
    // One report per level for the whole change.
    startQueuingChanges();
    // The actions and the groups above them.
    VLMContentTreeController::objectsDidChange(inserted, updated, deleted);

    // A tag row is shown while a row below it is: a change of an action (or of
    // an action below it) changes the rows of its tags and of the tags above them.
    std::vector<platform::KeyValueObservable*> tags;
    std::vector<platform::KeyValueObservable*> tagsWithNewChildren;
    // The actions whose link to a tag came, went or moved in the tag's order.
    std::map<VLMContext*, std::vector<platform::KeyValueObservable*>> linkedTasks;
    // Tags and actions already walked are remembered, so many changed actions under one parent
    // climb its ancestors once.
    std::unordered_set<const void*> seenTags, seenTasks;
    bool untaggedChanged = false;
    auto addTag = [&](VLMContext* tag) {
        // Stops at a tag already seen, because the tags above it were added with it. A deleted tag
        // is still reported, but its parent is not read.
        for (VLMContext* up = tag; up && seenTags.insert(up).second;
             up = up->hasBeenDeletedOrInvalidated() ? nullptr : up->parent())
            tags.push_back(up);
    };
    auto addTask = [&](VLMTask* task) {
        // The operands must not be swapped for a short-circuiting test: updateUntagged has to run
        // for each changed action, also after one has already set the flag.
        untaggedChanged |= updateUntagged(task);
        // Tags of the actions above count too: when C lies below B and B carries the tag, a change
        // of C may show or hide B in that tag's row. A null action, as from a link without one,
        // ends the loop at once.
        for (VLMTask* up = task; up && seenTasks.insert(up).second;
             up = up->hasBeenDeletedOrInvalidated() ? nullptr : up->parent())
            if (!up->hasBeenDeletedOrInvalidated())
                for (VLMContext* tag : up->orderedTags())
                    addTag(tag);
    };
    for (const auto* list : {&inserted, &updated, &deleted}) {
        for (TDOObject* object : *list) {
            if (auto* link = dynamic_cast<VLMTaskToTag*>(object)) {
                // The tag's actions changed in this one (or, not knowing which, as a whole).
                if (link->tag()) {
                    if (link->task())
                        linkedTasks[link->tag()].push_back(link->task());
                    else
                        tagsWithNewChildren.push_back(link->tag());
                    addTag(link->tag());
                }
                // Gaining or losing a link can move the action into or out of the untagged set,
                // even when the action itself is not among the changed objects.
                addTask(link->task());
            } else if (auto* task = dynamic_cast<VLMTask*>(object)) {
                addTask(task);
            } else if (auto* tag = dynamic_cast<VLMContext*>(object)) {
                // A tag's own row changes with its links and child tags, each
                // named in the change; a tag that came or went is arranged whole.
                if (list != &updated)
                    tagsWithNewChildren.push_back(tag);
                addTag(tag);
            }
        }
    }
    // Naming the actions lets a tag's row place just those again rather than sort all its links.
    for (const auto& [tag, tasks] : linkedTasks)
        noteChildrenOfObjectChanged(tag, tasks);
    if (!tagsWithNewChildren.empty())
        noteChildrenOfObjectsChanged(tagsWithNewChildren);
    // This concerns the tags' own rows, which may have to appear or vanish; the notes above
    // concern the rows inside them.
    if (!tags.empty())
        noteObjectsChanged(tags);
    if (untaggedChanged)
        noteChildrenOfObjectChanged(VLMNoTagsMarker::noTagsMarkerForEditingContext(editingContext()));
    // Closes the queue opened at the start. A return placed between the two would leave the notes
    // unsent.
    flushQueuedChanges();
}

// ---- edits ----

bool VLMTagsContentTreeController::canEditNode(const BKTreeNode* node, BKTreeEdit edit) const
{
    if (!VLMContentTreeController::canEditNode(node, edit))
        return false;
    // The cast relies on the base class having refused rows that are not actions.
    auto* task = static_cast<VLMTask*>(modelObjectOfNode(node));
    // A tagged project's row can only change its place among the tag's actions.
    if (task->isProjectRoot())
        return edit == BKTreeEdit::Move || edit == BKTreeEdit::ReorganizeUp || edit == BKTreeEdit::ReorganizeDown;
    // Below another action the usual outline edits hold; the limits that follow are for rows
    // directly in a tag or the no-tags row.
    if (!isTagLikeRow(node->parentNode()))
        return true;
    // These edits need neighbours from one outline. Side by side in a tag, two actions may belong
    // to different projects, so indenting one under the other or grouping them has no meaning
    // there.
    switch (edit) {
    case BKTreeEdit::Indent:
    case BKTreeEdit::Outdent:
    case BKTreeEdit::ReorganizeLeft:
    case BKTreeEdit::Group:
    case BKTreeEdit::Ungroup: return false;
    default: return true;
    }
}

VLMTask* VLMTagsContentTreeController::newTaskInTagRow(const BKTreeNodeInsertionLocation& location,
                                                       platform::Error* outError)
{
    BKTreeNode* parent = location.parentNode();
    // An action made in a tag is an inbox item with the tag, where it was made.
    VLMTask* task = VLMTask::createInboxInEditingContext(editingContext(), true);
    if (!task)
        return BKSetError(outError, BKErrorCannotPerformEdit), nullptr;
    // In the no-tags row the new action simply stays an inbox item without tags.
    if (auto* tag = dynamic_cast<VLMContext*>(parent->representedObject())) {
        // Tagged first, placed second: the place in a tag is a rank on the link, so the link has
        // to exist. The new action is passed as moving, so it is never taken for its own
        // predecessor.
        VLMRetagTasks({task}, tag, false);
        VLMTaskToTag::moveTasksInTag({task}, tag, taskBeforeIndex(parent, location.childIndex(), {task}));
    }
    return task;
}

platform::KeyValueObservable* VLMTagsContentTreeController::insertNewObjectAtLocation(
    const BKTreeNodeInsertionLocation& location, BKTreeEditor* editor, platform::Error* outError)
{
    if (isTagLikeRow(location.parentNode()))
        return newTaskInTagRow(location, outError);
    return VLMContentTreeController::insertNewObjectAtLocation(location, editor, outError);
}

platform::KeyValueObservable* VLMTagsContentTreeController::insertNewGroupObjectAtLocation(
    const BKTreeNodeInsertionLocation& location, platform::Error* outError)
{
    // A group asked for in such a row comes out as a plain new action, the same as for
    // insertNewObjectAtLocation.
    if (isTagLikeRow(location.parentNode()))
        return newTaskInTagRow(location, outError);
    return VLMContentTreeController::insertNewGroupObjectAtLocation(location, outError);
}

bool VLMTagsContentTreeController::moveNodesToLocation(const std::vector<BKTreeNode*>& nodes,
                                                       const BKTreeNodeInsertionLocation& location,
                                                       platform::Error* outError)
{
    BKTreeNode* parent = location.parentNode();
    if (!parent)
        return BKSetError(outError, BKErrorInvalidInsertionLocation);
    if (parent->isRootNode())
        return BKSetError(outError, BKErrorEditNotSupported); // the rows there are the sidebar's choice
    if (!isTagLikeRow(parent))
        return VLMContentTreeController::moveNodesToLocation(nodes, location, outError);

    // Fewer actions than rows means some row is not an action; the move is then refused as a
    // whole, before anything is changed.
    const std::vector<VLMTask*> tasks = tasksForNodes(nodes);
    if (tasks.empty() || tasks.size() != nodes.size())
        return BKSetError(outError, BKErrorCannotPerformEdit);
    auto* tag = dynamic_cast<VLMContext*>(parent->representedObject());
    // The drop index is not used: the no-tags row follows the outline's order, not one of its own.
    if (!tag) {
        // Into the no-tags row: it holds only actions without tags.
        VLMRetagTasks(tasks, nullptr, true);
        return true;
    }
    // Rows moved within the row keep their tags; the others get this one.
    std::vector<VLMTask*> arriving;
    // Equal sizes, checked above, let tasks[i] be read as the action of nodes[i].
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i]->parentNode() != parent)
            arriving.push_back(tasks[i]);
    auto* owner = dynamic_cast<VLMTagsContentTreeOwner*>(treeOwner());
    // A drag that allows no move keeps the rows' other tags (a copy onto this one).
    const unsigned mask = draggingSourceOperationMaskForCurrentMove();
    // A mask of 0 counts as allowing a move. A mask without the move bit leaves removeOthers false
    // whatever the owner would answer.
    const bool moveAllowed = mask == 0 || (mask & BKDragOperationMove);
    const bool removeOthers = moveAllowed && owner && owner->tagsContentTreeControllerShouldRemoveOtherTagsAfterMovingNodes(this);
    VLMRetagTasks(arriving, tag, removeOthers);
    // All the actions are placed, not just the arriving ones, and after these have their links. In
    // a row A, B, C, dropping A at index 2 finds B as the action before, so A goes after B; at
    // index 0 none is found, which means the front.
    VLMTaskToTag::moveTasksInTag(tasks, tag, taskBeforeIndex(parent, location.childIndex(), tasks));
    return true;
}

std::optional<VLMPasteboardInsertionTarget> VLMTagsContentTreeController::pasteboardInsertionTargetForLocation(
    const BKTreeNodeInsertionLocation& location, platform::Error* outError) const
{
    BKTreeNode* parent = location.parentNode();
    // The top level takes no paste, for it mirrors the sidebar's selection.
    if (!parent || parent->isRootNode()) {
        BKSetError(outError, BKErrorEditNotSupported);
        return std::nullopt;
    }
    if (!isTagLikeRow(parent))
        return VLMContentTreeController::pasteboardInsertionTargetForLocation(location, outError);
    VLMPasteboardInsertionTarget target;
    if (auto* tag = dynamic_cast<VLMContext*>(parent->representedObject())) {
        target.kind = VLMPasteboardInsertionTarget::Kind::Tag;
        target.container = tag;
    } else {
        // Pasted actions go to the inbox, with no tag as container, as new ones made in the
        // no-tags row do.
        target.kind = VLMPasteboardInsertionTarget::Kind::Inbox;
    }
    return target;
}

std::unique_ptr<VLMContentTreeAssociation> VLMTagsContentTreeController::makeContentAssociationWithSidebarTreeController(
    VLMTagsTabTreeController* sidebar)
{
    // A sidebar passed in wins over the owner's; when neither exists, null is passed on.
    return makeEnabledContentAssociation(sidebar ? sidebar : tagsTabTreeController());
}

void VLMTagsContentTreeController::setSourceNodesFromSidebar(VLMTabTreeController* sidebar)
{
    std::vector<platform::KeyValueObservable*> sources;
    // The selection is read in its sorted order, which becomes the order of the top rows.
    // setSourceObjects drops what is neither a live tag nor the no-tags marker.
    for (BKTreeNode* node : sidebar->sortedSelectedNodes())
        sources.push_back(node->representedObject());
    setSourceObjects(sources);
}

QString VLMTagsContentTreeController::exportTitle() const
{
    return VLMTr::tr("Tags");
}
