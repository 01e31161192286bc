// Accessors and edits of folders, tags and the links between actions and tags.
#include "VellocModel/VLMAlarm.h"
#include "VellocModel/VLMAttachment.h"
#include "VellocModel/VLMContext.h"
#include "VellocModel/VLMDerivedKeys.h"
#include "VellocModel/VLMDerivedValues.h"
#include "VellocModel/VLMEditingContext.h"
#include "VellocModel/VLMFolder.h"
#include "VellocModel/VLMModel.h"
#include "VellocModel/VLMPerspective.h"
#include "VellocModel/VLMProjectInfo.h"
#include "VellocModel/VLMTask.h"
#include "VellocModel/VLMTaskToTag.h"
#include "VellocModel/VLMObjectSupport.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace vlm_detail;

// ---- folders ----

const VLMDerivedKeyTable<VLMFolder>& VLMFolderDerivedKeys()
{
    using K = VLMDerivedKey<VLMFolder>;
    // Both isDerivedKey and derivedValueForKey consult this table, so a key added here becomes
    // known and readable in one step. The counts come from the folder's summary and are not
    // recomputed on each read.
    static const VLMDerivedKeyTable<VLMFolder> table({
        K{VLMNamedObjectHierarchicalName, [](const VLMFolder* f) { return QVariant(f->hierarchicalName()); }},
        K{VLMActiveObjectEffectiveDateHidden, [](const VLMFolder* f) { return dateVariant(f->summary().effectiveDateHidden); }},
        K{VLMActiveObjectEffectiveActive, [](const VLMFolder* f) { return QVariant(f->isEffectiveActive()); }},
        K{VLMActiveObjectEffectiveHidden, [](const VLMFolder* f) { return QVariant(!f->isEffectiveActive()); }},
        K{VLMTreeObjectChildrenCount, [](const VLMFolder* f) { return QVariant(f->summary().childrenCount); }},
        K{VLMFolderNumberOfDueSoonTasks, [](const VLMFolder* f) { return QVariant(f->summary().numberOfDueSoonTasks); }},
        K{VLMFolderNumberOfOverdueTasks, [](const VLMFolder* f) { return QVariant(f->summary().numberOfOverdueTasks); }},
    });
    return table;
}

QVariant VLMFolder::derivedValueForKey(const QString& key) const
{
    if (VLMFolderDerivedKeys().contains(key))
        return VLMFolderDerivedKeys().value(this, key);
    // Answered outside the table, so isDerivedKey has to name this key separately; the two methods
    // must be kept in step.
    if (key == VLMActiveObjectActive)
        return isActive();
    return VLMNamedObject::derivedValueForKey(key);
}

bool VLMFolder::isDerivedKey(const QString& key) const
{
    return VLMFolderDerivedKeys().contains(key) || key == VLMActiveObjectActive || VLMNamedObject::isDerivedKey(key);
}

VLMFolder* VLMFolder::parent() const { return static_cast<VLMFolder*>(referenceValue(ParentIndex)); }
void VLMFolder::setParent(VLMFolder* parent) { setStoredValue(ParentIndex, referenceVariant(parent)); }

std::vector<VLMFolder*> VLMFolder::childFolders() const
{
    // A folder stores no list of its children: they are the folders whose parent reference points
    // at this one, put in rank order afterwards.
    std::vector<VLMFolder*> out = castAll<VLMFolder>(objectsReferencing(entity(), ParentIndex));
    VLMSortByRank(out);
    return out;
}

std::vector<VLMProjectInfo*> VLMFolder::childProjects() const
{
    // Projects are another entity than folders, so entity() would not do here; the lookup in the
    // model is done once.
    static const TDOEntity* const pe = VLMModel().entityNamed(VLMProjectInfoEntityName);
    std::vector<VLMProjectInfo*> out = castAll<VLMProjectInfo>(objectsReferencing(pe, VLMProjectInfo::FolderIndex));
    std::sort(out.begin(), out.end(), [](const VLMProjectInfo* a, const VLMProjectInfo* b) {
        // A project's rank lives on its task; a project without a task sorts as rank 0. Equal
        // ranks fall back to the identifier, so the order does not vary between calls.
        const qint64 ra = a->task() ? a->task()->rank() : 0, rb = b->task() ? b->task()->rank() : 0;
        return ra != rb ? ra < rb : a->persistentIdentifier() < b->persistentIdentifier();
    });
    return out;
}

std::vector<TDOObject*> VLMFolder::topSectionsForSections(const std::vector<TDOObject*>& sections)
{
    // A project counts as listed by either of its two objects.
    QSet<const TDOObject*> listed;
    // The whole list is gathered before anything is judged, since a folder may come after the
    // items it contains.
    for (const TDOObject* o : sections) {
        if (!o)
            continue;
        listed.insert(o);
        if (isProjectInfoTask(o))
            listed.insert(static_cast<const VLMTask*>(o)->projectInfo());
    }
    // Gives the folder directly around an object, whichever of its two objects stands for a
    // project. Other kinds of object give null and are thus never covered by a folder.
    auto containingFolder = [](const TDOObject* o) -> const VLMFolder* {
        if (isFolder(o))
            return static_cast<const VLMFolder*>(o)->parent();
        if (o->entityName() == VLMProjectInfoEntityName)
            return static_cast<const VLMProjectInfo*>(o)->folder();
        if (isProjectInfoTask(o))
            return static_cast<const VLMTask*>(o)->projectInfo()->folder();
        return nullptr;
    };
    std::vector<TDOObject*> out;
    for (TDOObject* o : sections) {
        if (!o)
            continue;
        bool covered = false;
        // Starts at the containing folder, so an object does not cover itself, and climbs through
        // folders that are not listed. With folder A holding B and B holding project P, the list
        // {P, A} gives {A}: B is not listed, but A above it is.
        for (const VLMFolder* f = containingFolder(o); f && !covered; f = f->parent())
            covered = listed.contains(f);
        // Repeated entries are kept once, at their first place, so the result follows the order of
        // the input.
        if (!covered && std::find(out.begin(), out.end(), o) == out.end())
            out.push_back(o);
    }
    return out;
}

// ---- tags ----

const VLMDerivedKeyTable<VLMContext>& VLMContextDerivedKeys()
{
    using K = VLMDerivedKey<VLMContext>;
    // Entries that read summary() give the last values worked out for the tag; the marks set by
    // the change hooks further down are what tell the derived values to follow an edit.
    static const VLMDerivedKeyTable<VLMContext> table({
        K{VLMNamedObjectHierarchicalName, [](const VLMContext* c) { return QVariant(c->hierarchicalName()); }},
        K{VLMEffectiveStatusKey, [](const VLMContext* c) { return QVariant(c->effectiveStatus()); }},
        K{VLMActiveObjectEffectiveActive, [](const VLMContext* c) { return QVariant(c->isEffectiveActive()); }},
        K{VLMTreeObjectChildrenCount, [](const VLMContext* c) { return QVariant(c->summary().childrenCount); }},
        K{VLMContextAvailableTaskCount, [](const VLMContext* c) { return QVariant(c->summary().availableTaskCount); }},
        K{VLMContextRemainingTaskCount, [](const VLMContext* c) { return QVariant(c->summary().remainingTaskCount); }},
        K{VLMContextLocalNumberOfDueSoonTasks, [](const VLMContext* c) { return QVariant(c->summary().localNumberOfDueSoonTasks); }},
        K{VLMContextLocalNumberOfOverdueTasks, [](const VLMContext* c) { return QVariant(c->summary().localNumberOfOverdueTasks); }},
        K{VLMContextTotalNumberOfDueSoonTasks, [](const VLMContext* c) { return QVariant(c->summary().totalNumberOfDueSoonTasks); }},
        K{VLMContextTotalNumberOfOverdueTasks, [](const VLMContext* c) { return QVariant(c->summary().totalNumberOfOverdueTasks); }},
    });
    return table;
}

QVariant VLMContext::derivedValueForKey(const QString& key) const
{
    if (VLMContextDerivedKeys().contains(key))
        return VLMContextDerivedKeys().value(this, key);
    // From here on the keys are worked out at each read. Each also needs an entry in
    // computedTagKeyDependencies, because isDerivedKey recognises it only through that table.
    if (key == VLMActiveObjectActive)
        return status() == VLMStatusActive;
    // A top-level tag has no siblings under a parent tag, so it never takes part.
    if (key == VLMContextParticipatesInMutualExclusion)
        return parent() && parent()->childrenAreMutuallyExclusive();
    if (key == VLMContextAllowsNextAction)
        return allowsNextAction();
    if (key == VLMContextLocation)
        return location();
    if (key == VLMContextUniqueHierarchicalSuffix)
        return uniqueHierarchicalSuffix();
    if (key == VLMContextTagImageName)
        return tagImageName();
    if (key == VLMContextShowChildProjectsAsActions)
        return showChildProjectsAsActions();
    return VLMNamedObject::derivedValueForKey(key);
}

namespace {
// Derived tag keys computed on read, and the stored keys (or key paths) they follow.
const QHash<QString, QStringList>& computedTagKeyDependencies()
{
    // Mutual exclusion lists both the parent and a path through it, since the answer changes when
    // the tag moves and also when the same parent's flag is switched. An entry with an empty list
    // still matters: it makes the key a derived one. Some entries name other derived keys, such as
    // the image name following the location, which has dependencies of its own.
    static const QHash<QString, QStringList> table = {
        {VLMActiveObjectActive, {VLMStatusKey}},
        {VLMContextAllowsNextAction, {VLMStatusKey}},
        {VLMContextParticipatesInMutualExclusion,
         {VLMTreeObjectParent, VLMTreeObjectParent + QLatin1Char('.') + VLMContextChildrenAreMutuallyExclusive}},
        {VLMContextLocation, {VLMContextLocationName, VLMContextLatitude, VLMContextLongitude, VLMContextAltitude, VLMContextRadius}},
        // Another tag's rename can change it too; chips read it again when reused.
        {VLMContextUniqueHierarchicalSuffix, {VLMNamedObjectHierarchicalName}},
        {VLMContextTagImageName,
         {VLMContextLocation, VLMContextChildrenAreMutuallyExclusive, VLMContextParticipatesInMutualExclusion}},
        {VLMContextShowChildProjectsAsActions, {}},
    };
    return table;
}

} // namespace

bool VLMContext::isDerivedKey(const QString& key) const
{
    return VLMContextDerivedKeys().contains(key) || computedTagKeyDependencies().contains(key)
        || VLMNamedObject::isDerivedKey(key);
}

QStringList VLMContext::keyPathsForValuesAffectingValueForKey(const QString& key) const
{
    // An entry found here is final, even an empty one; the base class is asked only for keys
    // without an entry.
    const auto it = computedTagKeyDependencies().constFind(key);
    if (it != computedTagKeyDependencies().constEnd())
        return *it;
    return VLMNamedObject::keyPathsForValuesAffectingValueForKey(key);
}

std::vector<VLMTask*> VLMContext::orderedAvailableTasks() const
{
    // remove_if keeps the remaining elements in their relative order, so the result is still in
    // the tag's rank order.
    std::vector<VLMTask*> out = orderedTasks();
    out.erase(std::remove_if(out.begin(), out.end(), [](const VLMTask* t) { return !t->isAvailable(); }), out.end());
    return out;
}

std::vector<VLMTask*> VLMContext::orderedRemainingTasks() const
{
    std::vector<VLMTask*> out = orderedTasks();
    out.erase(std::remove_if(out.begin(), out.end(), [](const VLMTask* t) { return !t->isRemaining(); }), out.end());
    return out;
}

QString VLMContext::uniqueHierarchicalSuffix() const
{
    // Holds at least this tag's own name, so own[0] exists and one component can always be shown.
    std::vector<QString> own; // leaf first
    for (const VLMContext* t = this; t; t = t->parent())
        own.push_back(t->name());
    TDOEditingContext* context = editingContext();
    // How many trailing components this tag shares with the tag most like it.
    size_t needed = 1;
    if (context) {
        for (TDOObject* o : context->registeredObjects(VLMContextEntityName)) {
            const auto* other = static_cast<const VLMContext*>(o);
            // Only a tag of the same name can share a tail; compare the rest only then.
            if (other == this || other->name() != own[0])
                continue;
            // The leaf names are already known to be equal, so counting starts at one and the walk
            // begins at the parents.
            size_t shared = 1;
            const VLMContext* a = parent();
            const VLMContext* b = other->parent();
            // Ends at the first differing name or when either tag runs out of ancestors. For "Work
            // : Calls" against "Home : Calls" shared stays 1, so two components are needed and the
            // result is "Work : Calls". A top-level "Calls" compared with "Home : Calls" is held
            // to its single component by own.size().
            while (a && b && a->name() == b->name()) {
                ++shared;
                a = a->parent();
                b = b->parent();
            }
            // Past the shared tail this tag must go one component further, if it has one.
            needed = std::max(needed, std::min(shared + 1, own.size()));
        }
    }
    QStringList parts;
    // The test comes before the decrement, so the unsigned index runs from needed - 1 down to 0
    // without wrapping. As own is leaf first, this puts the outermost name in front.
    for (size_t i = needed; i-- > 0;)
        parts.append(own[i]);
    return parts.join(QStringLiteral(" : "));
}

QString VLMContext::tagImageName() const
{
    // The order of the tests sets the precedence: a tag that is itself an exclusive group shows
    // that even if it is also a member of one or has a location.
    if (childrenAreMutuallyExclusive())
        return VLMTagImageNameExclusiveGroup;
    if (parent() && parent()->childrenAreMutuallyExclusive())
        return VLMTagImageNameExclusiveMember;
    if (hasLocation())
        return VLMTagImageNameLocation;
    return VLMTagImageNamePlain;
}

std::optional<double> VLMContext::optionalDouble(int index) const
{
    // Without this test a missing value would convert to 0, which is a valid latitude or
    // longitude.
    if (!hasStoredValue(index))
        return std::nullopt;
    return storedValue(index).toDouble();
}

bool VLMContext::setOptionalDouble(int index, std::optional<double> value, double minimum, double maximum)
{
    // The finite test is needed for NaN, which compares false with both limits and would otherwise
    // pass. The limits themselves are allowed: latitude 90 is stored, 90.5 is refused and leaves
    // the old value alone. No value at all skips the checks and clears the field.
    if (value && (!std::isfinite(*value) || *value < minimum || *value > maximum))
        return false;
    setStoredValue(index, value ? QVariant(*value) : QVariant());
    return true;
}

bool VLMContext::setLocationName(const QString& name)
{
    // An empty name is stored as no value, so it does not differ from a name that was never set.
    setStoredValue(LocationNameIndex, name.isEmpty() ? QVariant() : QVariant(name));
    return true;
}

bool VLMContext::setLatitude(std::optional<double> degrees) { return setOptionalDouble(LatitudeIndex, degrees, -90, 90); }
bool VLMContext::setLongitude(std::optional<double> degrees) { return setOptionalDouble(LongitudeIndex, degrees, -180, 180); }
bool VLMContext::setAltitude(std::optional<double> meters)
{
    // The limits span every finite double, so only infinities and NaN are refused. The lower one
    // is the negated maximum because min() is the smallest positive normal number.
    return setOptionalDouble(AltitudeIndex, meters, -std::numeric_limits<double>::max(), std::numeric_limits<double>::max());
}
bool VLMContext::setRadius(std::optional<double> radius)
{
    return setOptionalDouble(RadiusIndex, radius, VLMContextMinimumRadius, VLMContextMaximumRadius);
}

QVariant VLMContext::location() const
{
    QVariantMap map;
    if (!locationName().isEmpty())
        map.insert(VLMContextLocationNameKey, locationName());
    // Pointers to the key constants avoid copying the strings; only the numbers are fetched anew.
    const std::pair<const QString*, std::optional<double>> numbers[] = {
        {&VLMContextLocationLatitudeKey, latitude()},
        {&VLMContextLocationLongitudeKey, longitude()},
        {&VLMContextLocationAltitudeKey, altitude()},
        {&VLMContextLocationRadiusKey, radius()},
    };
    for (const auto& [key, value] : numbers)
        if (value)
            map.insert(*key, *value);
    // A tag without any of the five parts gives an invalid value, not an empty map. A single part,
    // such as a radius alone, is enough for a map.
    return map.isEmpty() ? QVariant() : QVariant(map);
}

// Taken from the summary, unlike status(), so it is only as fresh as the last derivation.
QString VLMContext::effectiveStatus() const { return statusName(summary_.effectiveStatus); }

VLMContext* VLMContext::parent() const { return static_cast<VLMContext*>(referenceValue(ParentIndex)); }
void VLMContext::setParent(VLMContext* parent) { setStoredValue(ParentIndex, referenceVariant(parent)); }

void VLMContext::setStatus(const QString& status)
{
    // Any other string is ignored without a sign to the caller, and the stored status stays.
    if (status == VLMStatusActive || status == VLMStatusInactive || status == VLMStatusDropped)
        setStoredValue(StatusIndex, status);
}

std::vector<VLMContext*> VLMContext::childTags() const
{
    std::vector<VLMContext*> out = castAll<VLMContext>(objectsReferencing(entity(), ParentIndex));
    VLMSortByRank(out);
    return out;
}

// Skips the cast and the sort of childTags, as only the presence of a child matters.
bool VLMContext::hasChildren() const { return !objectsReferencing(entity(), ParentIndex).empty(); }

qint64 VLMContext::nextRankInTag()
{
    // The largest rank is found once and then followed: adding to a tag of
    // thousands of actions must not read them all each time.
    if (!lastRankInTag_) {
        // Starting one step below zero gives the first action of an empty tag rank 0, the next one
        // 100. If the largest existing rank is 250, the next is 350.
        qint64 last = -100;
        static const TDOEntity* const linkEntity = VLMModel().entityNamed(VLMTaskToTagEntityName);
        for (TDOObject* l : objectsReferencing(linkEntity, VLMTaskToTag::TagIndex))
            last = std::max(last, static_cast<VLMTaskToTag*>(l)->rankInTag());
        lastRankInTag_ = last;
    }
    *lastRankInTag_ += 100;
    // The raised value is kept at once, so two calls in a row give different ranks even before a
    // link has been stored with the first. VLMTaskToTag::didChangeStoredValue raises it too when a
    // link gets a higher rank by another route.
    return *lastRankInTag_;
}

std::vector<VLMTaskToTag*> VLMContext::taskLinks() const
{
    static const TDOEntity* const le = VLMModel().entityNamed(VLMTaskToTagEntityName);
    std::vector<VLMTaskToTag*> links = castAll<VLMTaskToTag>(objectsReferencing(le, VLMTaskToTag::TagIndex));
    // Links of equal rank are ordered by identifier, which keeps the tag's list of actions from
    // shuffling between reads.
    std::sort(links.begin(), links.end(), [](const VLMTaskToTag* a, const VLMTaskToTag* b) {
        if (a->rankInTag() != b->rankInTag())
            return a->rankInTag() < b->rankInTag();
        return a->persistentIdentifier() < b->persistentIdentifier();
    });
    return links;
}

std::vector<VLMTask*> VLMContext::orderedTasks() const
{
    std::vector<VLMTask*> out;
    // A link may have no task; it is passed over, so callers get no null entries.
    for (VLMTaskToTag* link : taskLinks())
        if (VLMTask* t = link->task())
            out.push_back(t);
    return out;
}

// ---- links ----

void VLMTaskToTag::storedValueDidChange(int index, const QVariant& value)
{
    // The link holds direct pointers beside its stored references. They are renewed from the new
    // value here, so a change of either reference must come through this method to keep the two in
    // agreement.
    if (index == TaskIndex)
        task_ = static_cast<VLMTask*>(objectFromVariant(value));
    else if (index == TagIndex)
        tag_ = static_cast<VLMContext*>(objectFromVariant(value));
}

void VLMTaskToTag::addTagsToTask(const std::vector<VLMContext*>& tags, VLMTask* task)
{
    // A missing, detached or deleted task makes the call do nothing, and so does an empty list of
    // tags.
    if (!task || !task->editingContext() || task->hasBeenDeletedOrInvalidated())
        return;
    // One tag at a time through the tag's side, so mutual exclusion holds the
    // same way (a later sibling of the list replaces an earlier one).
    for (VLMContext* tag : tags)
        addTasksToTag({task}, tag);
}

void VLMTaskToTag::removeTagsFromTask(const std::vector<VLMContext*>& tags, VLMTask* task)
{
    // The task must not be null here; one without an editing context is left as it is.
    TDOEditingContext* context = task->editingContext();
    if (!context)
        return;
    // The links are collected first and deleted together afterwards, so the task's list of links
    // is not changed while the loop runs over it.
    std::vector<TDOObject*> doomed;
    for (VLMTaskToTag* l : task->tagLinks())
        if (std::find(tags.begin(), tags.end(), l->tag()) != tags.end())
            doomed.push_back(l);
    if (!doomed.empty())
        context->deleteObjects(doomed);
}

void VLMTaskToTag::moveTagsInTask(const std::vector<VLMContext*>& tags, VLMTask* task, VLMContext* afterTag)
{
    // The moved tags keep the order they have in the task, not the order of the argument, and tags
    // the task does not carry are ignored.
    std::vector<VLMContext*> order = task->orderedTags();
    std::vector<VLMContext*> moving;
    for (VLMContext* t : order)
        if (std::find(tags.begin(), tags.end(), t) != tags.end())
            moving.push_back(t);
    order.erase(std::remove_if(order.begin(), order.end(),
                               [&](VLMContext* t) { return std::find(moving.begin(), moving.end(), t) != moving.end(); }),
                order.end());
    auto at = afterTag ? std::find(order.begin(), order.end(), afterTag) : order.end();
    // No afterTag means the front. An afterTag that is not among the remaining tags, because the
    // task lacks it or it is being moved itself, means the end. From A B C D, moving {D, B} after
    // C leaves A C and gives A C B D; with no afterTag it gives B D A C.
    auto insertAt = afterTag && at != order.end() ? at + 1 : (afterTag ? order.end() : order.begin());
    order.insert(insertAt, moving.begin(), moving.end());
    task->setOrderedTags(order);
}


// ---- how the editing context follows changes of folders, tags and their links ----

namespace {
// Shared by folders and tags. During loading the derived values are still marked, but the children
// are not announced for each object. The parent of a top-level object is null and is passed on as
// such.
template <typename T>
void noteTreeObjectInserted(VLMObjectChanges& changes, T* object)
{
    changes.derivedValues().markTree(object);
    if (!changes.isLoading())
        changes.childrenDidChange(object->parent());
}

// Folders and tags are trees of their own kind: a move or a rank change reorders
// the old and new parents' children; a change that shows in the tree (name,
// parent, status) dirties the object and its subtree's derived values.
template <typename T>
void noteTreeObjectChange(VLMObjectChanges& changes, T* object, int index, bool affectsTree, const QVariant& oldValue)
{
    VLMDerivedValues& derived = changes.derivedValues();
    const bool announce = !changes.isLoading();
    if (index == T::ParentIndex) {
        // The object already points at its new parent by now, so the old one can be reached only
        // through oldValue. It has lost a child, hence its totals are marked as well as its list
        // of children.
        if (auto* oldParent = static_cast<T*>(TDOObject::objectFromVariant(oldValue))) {
            derived.markAggregate(oldParent);
            if (announce)
                changes.childrenDidChange(oldParent);
        }
        if (announce)
            changes.childrenDidChange(object->parent());
    } else if (index == VLMNamedObject::RankIndex && announce) {
        // A new rank only reorders the siblings, so no derived value is marked for it; while
        // loading there is nothing to do at all.
        changes.childrenDidChange(object->parent());
    }
    if (affectsTree)
        derived.markTree(object);
}

// Must run while the object still has its parent, whose totals and children are affected. The
// announcement opened here is closed by noteTreeObjectWasRemoved after the removal.
template <typename T>
void noteTreeObjectWillBeRemoved(VLMObjectChanges& changes, T* object)
{
    VLMDerivedValues& derived = changes.derivedValues();
    derived.forget(object);
    if (T* parent = object->parent()) {
        derived.markAggregate(parent);
        if (!changes.isLoading())
            changes.childrenWillChange(parent);
    }
}

template <typename T>
void noteTreeObjectWasRemoved(VLMObjectChanges& changes, T* object)
{
    // Relies on the removed object still giving its former parent.
    if (T* parent = object->parent(); parent && !changes.isLoading())
        changes.childrenDidChange(parent);
}
} // namespace

void VLMFolder::wasInserted(VLMObjectChanges& changes)
{
    noteTreeObjectInserted(changes, this);
}

void VLMFolder::willChangeStoredValue(VLMObjectChanges& changes, int index, const QVariant& newValue)
{
    // Runs before the value is stored, so parent() is still the old parent while newValue carries
    // the coming one; a move can be announced for both ends.
    changes.treeObjectWillChange(this, parent(), ParentIndex, index, newValue);
}

void VLMFolder::didChangeStoredValue(VLMObjectChanges& changes, int index, const QVariant& oldValue)
{
    // A name counts because the hierarchical names of everything below contain it, and a hidden
    // date because it decides whether the subtree is active. Other fields leave the subtree's
    // derived values alone.
    noteTreeObjectChange(changes, this, index, index == ParentIndex || index == DateHiddenIndex || index == NameIndex,
                         oldValue);
}

void VLMFolder::willBeRemoved(VLMObjectChanges& changes)
{
    noteTreeObjectWillBeRemoved(changes, this);
}

void VLMFolder::wasRemoved(VLMObjectChanges& changes)
{
    noteTreeObjectWasRemoved(changes, this);
}

void VLMContext::willBeInserted(VLMObjectChanges& changes)
{
    changes.noteBlessedTagPresence(this, true);
}

void VLMContext::wasInserted(VLMObjectChanges& changes)
{
    noteTreeObjectInserted(changes, this);
    // Completes the pair begun in willBeInserted: the flag is true before the tag's presence
    // changes and false after it. Removal below brackets its change in the same way.
    if (!changes.isLoading())
        changes.noteBlessedTagPresence(this, false);
}

void VLMContext::willChangeStoredValue(VLMObjectChanges& changes, int index, const QVariant& newValue)
{
    changes.treeObjectWillChange(this, parent(), ParentIndex, index, newValue);
}

void VLMContext::didChangeStoredValue(VLMObjectChanges& changes, int index, const QVariant& oldValue)
{
    // Where a folder has a hidden date, a tag has its status: it feeds the effective status of the
    // tags below.
    noteTreeObjectChange(changes, this, index, index == ParentIndex || index == StatusIndex || index == NameIndex,
                         oldValue);
}

void VLMContext::willBeRemoved(VLMObjectChanges& changes)
{
    // Comes before the tree bookkeeping, so the tag is reported while its derived values have not
    // yet been forgotten.
    if (!changes.isLoading())
        changes.noteBlessedTagPresence(this, true);
    noteTreeObjectWillBeRemoved(changes, this);
}

void VLMContext::wasRemoved(VLMObjectChanges& changes)
{
    noteTreeObjectWasRemoved(changes, this);
    // The closing half of the call in willBeRemoved, made once the tag is gone.
    if (!changes.isLoading())
        changes.noteBlessedTagPresence(this, false);
}

void VLMTaskToTag::wasInserted(VLMObjectChanges& changes)
{
    // A link changes results on both sides, the task's own values and the tag's counts. Either end
    // may still be unset, so each is tested by itself.
    VLMDerivedValues& derived = changes.derivedValues();
    if (task())
        derived.markTask(task(), false);
    if (tag())
        derived.markAggregate(tag());
}

void VLMTaskToTag::didChangeStoredValue(VLMObjectChanges& changes, int index, const QVariant& oldValue)
{
    VLMDerivedValues& derived = changes.derivedValues();
    // Pointing a link from tag A to tag B changes the counts of both. A is known only from
    // oldValue and is marked here; B is marked below as the current tag. These two fields refer to
    // a task or a tag, so the type test is enough to pick the right mark.
    if (index == TaskIndex || index == TagIndex) {
        if (TDOObject* old = TDOObject::objectFromVariant(oldValue)) {
            if (isTask(old))
                derived.markTask(static_cast<VLMTask*>(old), false);
            else
                derived.markAggregate(static_cast<VLMContext*>(old));
        }
    }
    // Done for a change of any field, since a new rank also matters to the ends the link already
    // has.
    if (task())
        derived.markTask(task(), false);
    if (VLMContext* t = tag()) {
        derived.markAggregate(t);
        // Keeps nextRankInTag above ranks set directly: with 200 remembered, a link set to 500
        // makes the next rank 600. When nothing is remembered yet there is nothing to raise, as
        // the first call reads all links. The mark is never lowered here.
        if (t->lastRankInTag_ && rankInTag() > *t->lastRankInTag_)
            t->lastRankInTag_ = rankInTag();
    }
}

void VLMTaskToTag::willBeRemoved(VLMObjectChanges& changes)
{
    VLMDerivedValues& derived = changes.derivedValues();
    // An end that has been deleted itself is skipped, so no derived work is queued for an object
    // that is going away; the surviving end is still marked.
    if (task() && !task()->hasBeenDeletedOrInvalidated())
        derived.markTask(task(), false);
    if (tag() && !tag()->hasBeenDeletedOrInvalidated())
        derived.markAggregate(tag());
}
