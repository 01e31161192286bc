// Tags: derived keys, location, child tags, their actions and ranks, and how the
// editing context follows their changes.
#include "VellocModel/Objects/VLMContext.h"

#include "VellocModel/Objects/VLMDerivedKeys.h"
#include "VellocModel/EditingContext/VLMDerivedValues.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Objects/VLMModel.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/Objects/VLMTaskToTag.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "VellocModel/Objects/VLMObjectSupport.h"
#include "VellocModel/Objects/VLMTreeObjectSupport.h"
#include "VellocModel/VLMTr.h"

using namespace vlm_detail;

// ---- tags ----

const VLMDerivedKeyTable<VLMContext>& VLMContextDerivedKeys()
{
    using K = VLMDerivedKey<VLMContext>;
    // Built once, on first use. Every entry reads the tag's kept summary_, so answering one of
    // these keys walks neither the tree nor the actions.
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
    // Summary keys come first, then the keys computed on read, then those of the base class. A key
    // added to the tests below also needs an entry in computedTagKeyDependencies(), or
    // isDerivedKey() will not know it through this class.
    if (VLMContextDerivedKeys().contains(key))
        return VLMContextDerivedKeys().value(this, key);
    if (key == VLMActiveObjectActive)
        return status() == VLMStatusActive;
    // A top-level tag has no parent and answers false.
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
    // Holds one entry for each key that derivedValueForKey() computes itself. Mutual exclusion
    // lists both the parent and the parent's flag, since either a move or a change on the parent
    // alters the answer. The last key is a constant and follows nothing, but its empty entry must
    // stay: isDerivedKey() finds the key here.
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
    const auto it = computedTagKeyDependencies().constFind(key);
    // Tests for the entry, not for a non-empty list: a key that follows nothing answers its empty
    // list here instead of falling through to the base class.
    if (it != computedTagKeyDependencies().constEnd())
        return *it;
    return VLMNamedObject::keyPathsForValuesAffectingValueForKey(key);
}

std::vector<VLMTask*> VLMContext::orderedAvailableTasks() const
{
    std::vector<VLMTask*> out = orderedTasks();
    // remove_if keeps the order of what stays, so the result is still in rank-in-tag order without
    // sorting again.
    out.erase(std::remove_if(out.begin(), out.end(), [](const VLMTask* t) { return !t->isAvailable(); }), out.end());
    return out;
}

std::vector<VLMTask*> VLMContext::orderedRemainingTasks() const
{
    std::vector<VLMTask*> out = orderedTasks();
    out.erase(std::remove_if(out.begin(), out.end(), [](const VLMTask* t) { return !t->isRemaining(); }), out.end());
    return out;
}

namespace {
// Bumped whenever a tag is inserted, removed, renamed or moved, in any
// editing context: every kept suffix is read again after it.
std::atomic<quint64> tagNamingChanges{1};
} // namespace

// Relaxed order is enough: the number is only compared with an earlier reading of itself, and no
// other data is handed over through it.
void VLMContext::noteTagNamingChanged() { tagNamingChanges.fetch_add(1, std::memory_order_relaxed); }

quint64 VLMContext::tagNaming() { return tagNamingChanges.load(std::memory_order_relaxed); }

QString VLMContext::uniqueHierarchicalSuffix() const
{
    // Rows ask for it at every bind of a chip, and it reads every tag: kept
    // until the naming of the tags changes.
    TDOEditingContext* context = editingContext();
    // Read before the walk and stored with the result, so a naming change that arrives during the
    // walk makes the memo out of date rather than wrongly current. The counter is shared by all
    // editing contexts; a rename in another one costs a recomputation here, not a wrong suffix.
    const quint64 naming = tagNaming();
    // Compared as well, so the memo is dropped when the number of registered tags differs even
    // though the counter has not moved.
    const size_t tagCount = context ? context->registeredObjectCount(VLMContextEntityName) : 0;
    if (uniqueSuffix_ && uniqueSuffix_->naming == naming && uniqueSuffix_->tagCount == tagCount)
        return uniqueSuffix_->suffix;
    // Starts at the tag itself, so it is never empty and own[0] is the tag's own name.
    std::vector<QString> own; // leaf first
    for (const VLMContext* t = this; t; t = t->parent())
        own.push_back(t->name());
    // How many trailing components this tag shares with the tag most like it.
    size_t needed = 1;
    // Outside an editing context there is nothing to compare with, and the suffix is the bare
    // name.
    if (context) {
        for (TDOObject* o : context->registeredObjects(VLMContextEntityName)) {
            const auto* other = static_cast<const VLMContext*>(o);
            // Only a tag of the same name can share a tail; compare the rest only then.
            if (other == this || other->name() != own[0])
                continue;
            // The leaf names are equal, so one component is shared; both chains are then climbed
            // in step until the names differ or one ends. For "A : Work : Calls" against "B : Work
            // : Calls", shared reaches 2 and needed becomes min(3, 3) = 3, the full name. A
            // top-level "Calls" against "Work : Calls" gives min(2, 1) = 1 and stays "Calls".
            size_t shared = 1;
            const VLMContext* a = parent();
            const VLMContext* b = other->parent();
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
    // Turns the leaf-first names back into root-first order. The test comes before the decrement,
    // so the unsigned index runs from needed - 1 down to 0 without wrapping.
    for (size_t i = needed; i-- > 0;)
        parts.append(own[i]);
    QString suffix = parts.join(QStringLiteral(" : "));
    uniqueSuffix_ = UniqueSuffixMemo{naming, tagCount, suffix};
    return suffix;
}

QString VLMContext::tagImageName() const
{
    // The order decides when several apply: a group that itself sits in an exclusive group shows
    // as a group, and a location shows only on a tag that is neither group nor member.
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
    // Keeps an unset field apart from a stored 0, which is a real latitude, longitude or altitude.
    if (!hasStoredValue(index))
        return std::nullopt;
    return storedValue(index).toDouble();
}

bool VLMContext::setOptionalDouble(int index, std::optional<double> value, double minimum, double maximum)
{
    // No value skips the checks and clears the field. The finite test is needed besides the range:
    // NaN compares false with both limits and would pass them. The limits themselves are allowed,
    // so a latitude of 90 is stored and 90.5 refused.
    if (value && (!std::isfinite(*value) || *value < minimum || *value > maximum))
        return false;
    setStoredValue(index, value ? QVariant(*value) : QVariant());
    return true;
}

bool VLMContext::setLocationName(const QString& name)
{
    // An empty name clears the field. No name is refused, so the answer is always true.
    setStoredValue(LocationNameIndex, name.isEmpty() ? QVariant() : QVariant(name));
    return true;
}

bool VLMContext::setLatitude(std::optional<double> degrees) { return setOptionalDouble(LatitudeIndex, degrees, -90, 90); }
bool VLMContext::setLongitude(std::optional<double> degrees) { return setOptionalDouble(LongitudeIndex, degrees, -180, 180); }
bool VLMContext::setAltitude(std::optional<double> meters)
{
    // The limits are the whole finite range, so only infinities and NaN are refused.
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
    const std::pair<const QString*, std::optional<double>> numbers[] = {
        {&VLMContextLocationLatitudeKey, latitude()},
        {&VLMContextLocationLongitudeKey, longitude()},
        {&VLMContextLocationAltitudeKey, altitude()},
        {&VLMContextLocationRadiusKey, radius()},
    };
    // One field is enough to make a location: a tag with only a radius set has one.
    for (const auto& [key, value] : numbers)
        if (value)
            map.insert(*key, *value);
    // hasLocation() relies on the invalid QVariant; one holding an empty map would count as valid.
    return map.isEmpty() ? QVariant() : QVariant(map);
}

QString VLMContext::effectiveStatus() const { return statusName(summary_.effectiveStatus); }

VLMContext* VLMContext::parent() const { return static_cast<VLMContext*>(referenceValue(ParentIndex)); }
void VLMContext::setParent(VLMContext* parent) { setStoredValue(ParentIndex, referenceVariant(parent)); }

void VLMContext::setStatus(const QString& status)
{
    // Any other text is ignored without notice and the old status stays.
    if (status == VLMStatusActive || status == VLMStatusInactive || status == VLMStatusDropped)
        setStoredValue(StatusIndex, status);
}

std::vector<VLMContext*> VLMContext::childTags() const
{
    // A parent keeps no list of its children; they are found by their reference to it, then put in
    // rank order.
    std::vector<VLMContext*> out = castAll<VLMContext>(objectsReferencing(entity(), ParentIndex));
    VLMSortByRank(out);
    return out;
}

bool VLMContext::hasChildren() const { return !objectsReferencing(entity(), ParentIndex).empty(); }

qint64 VLMContext::nextRankInTag()
{
    // The largest rank is found once and then followed: adding to a tag of
    // thousands of actions must not read them all each time.
    if (!lastRankInTag_) {
        // Starting at -100 gives the first action of an empty tag rank 0, then 100, 200 and so on.
        // With links at 0, 100 and 250 the next rank is 350.
        qint64 last = -100;
        static const TDOEntity* const linkEntity = VLMModel().entityNamed(VLMTaskToTagEntityName);
        for (TDOObject* l : objectsReferencing(linkEntity, VLMTaskToTag::TagIndex))
            last = std::max(last, static_cast<VLMTaskToTag*>(l)->rankInTag());
        lastRankInTag_ = last;
    }
    *lastRankInTag_ += 100;
    // Each call moves the kept rank on, so two calls in a row give different ranks even before a
    // link has been stored with the first.
    return *lastRankInTag_;
}

std::vector<VLMTaskToTag*> VLMContext::taskLinks() const
{
    static const TDOEntity* const le = VLMModel().entityNamed(VLMTaskToTagEntityName);
    std::vector<VLMTaskToTag*> links = castAll<VLMTaskToTag>(objectsReferencing(le, VLMTaskToTag::TagIndex));
    // Equal ranks fall back to the persistent identifier: std::sort does not keep the order of
    // equal elements, and the list could otherwise come out differently from one call to the next.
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
    // A link without an action is skipped, so the result can be shorter than taskLinks().
    for (VLMTaskToTag* link : taskLinks())
        if (VLMTask* t = link->task())
            out.push_back(t);
    return out;
}

// ---- display names ----

QString VLMContext::displayStringForEmptyName() { return VLMTr::tr("Untitled Tag"); }

// ---- how the editing context follows changes of tags ----

void VLMContext::willBeInserted(VLMObjectChanges& changes)
{
    changes.noteBlessedTagPresence(this, true);
}

void VLMContext::wasInserted(VLMObjectChanges& changes)
{
    // Counted before the tree is told, so a suffix read in the course of that is computed with the
    // new tag.
    noteTagNamingChanged();
    noteTreeObjectInserted(changes, this);
    if (!changes.isLoading())
        changes.noteBlessedTagPresence(this, false);
}

void VLMContext::willChangeStoredValue(VLMObjectChanges& changes, int index, const QVariant& newValue)
{
    // Runs before the value is stored, so parent() is still the old parent even when the parent is
    // what changes.
    changes.treeObjectWillChange(this, parent(), ParentIndex, index, newValue);
}

// Only the parent and the name count for suffixes; other changes leave the kept ones valid.
void VLMContext::storedValueDidChange(int index, const QVariant& value)
{
    // Every way a value is set (an edit, undo, a load, a merge) comes here.
    if (index == ParentIndex || index == NameIndex)
        noteTagNamingChanged();
    VLMNamedObject::storedValueDidChange(index, value);
}

void VLMContext::didChangeStoredValue(VLMObjectChanges& changes, int index, const QVariant& oldValue)
{
    // A new parent, status or name also alters what the tags below derive, their hierarchical
    // names and effective statuses, so these three are marked apart from the other attributes.
    noteTreeObjectChange(changes, this, index, index == ParentIndex || index == StatusIndex || index == NameIndex,
                         oldValue);
}

void VLMContext::willBeRemoved(VLMObjectChanges& changes)
{
    // Passes true while the tag is still there; wasRemoved() makes the matching call with false
    // once it has gone. Neither is made during a load.
    if (!changes.isLoading())
        changes.noteBlessedTagPresence(this, true);
    noteTreeObjectWillBeRemoved(changes, this);
}

void VLMContext::wasRemoved(VLMObjectChanges& changes)
{
    // A removal can shorten other suffixes: once "Work : Errands" is gone, "Home : Errands" may
    // show as "Errands".
    noteTagNamingChanged();
    noteTreeObjectWasRemoved(changes, this);
    if (!changes.isLoading())
        changes.noteBlessedTagPresence(this, false);
}
