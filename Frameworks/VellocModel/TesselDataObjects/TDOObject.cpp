/*
 * Stores an object's attribute values, keeps the lists of objects that refer to it, and reorders
 * siblings. Reads look in a list of slots sorted by attribute index and fall back to the entity's
 * default. Public writes go to the editing context when there is one; otherwise the value is
 * coerced and stored directly by setPrimitiveValue, which also updates the inverse lists of the
 * old and new destinations. The moves change containers first and then renumber the integer sort
 * key through the virtual hooks, so subclasses can redirect both steps.
 */
#include "VellocModel/TesselDataObjects/TDOObject.h"

#include "VellocModel/TesselDataObjects/TDOEditingContext.h"
#include "VellocModel/TesselDataObjects/TDOTr.h"

#include <algorithm>

namespace {
const QVariant& nullVariant()
{
    static const QVariant v;
    return v;
}
const std::vector<TDOObject*>& emptyObjects()
{
    static const std::vector<TDOObject*> v;
    return v;
}
} // namespace

TDOObject::TDOObject(const TDOEntity* entity) : entity_(entity) {}

TDOObject::~TDOObject() = default;

QVariant TDOObject::referenceVariant(TDOObject* object)
{
    return platform::keyValueObjectVariant(object);
}

TDOObject* TDOObject::objectFromVariant(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<TDOObject*>())
        return value.value<TDOObject*>();
    // Only our own objects are ever stored as key-value objects here.
    return static_cast<TDOObject*>(platform::keyValueObjectFromVariant(value));
}

// The reference may point into slots_, so it must not be held across a change to this object's
// values: adding or erasing a slot shifts the others.
const QVariant& TDOObject::storedValue(int index) const
{
    auto it = std::lower_bound(slots_.begin(), slots_.end(), index,
                               [](const Slot& s, int i) { return s.index < i; });
    if (it != slots_.end() && it->index == index)
        return it->value;
    const QVariant& def = entity_->attribute(index).defaultValue;
    return def.isValid() ? def : nullVariant();
}

void TDOObject::prefetchStoredString(int index) const
{
    // The type check comes first because the cast reads the variant's data as a QString; for other
    // types no hint is given.
    const QVariant& value = storedValue(index);
    if (value.metaType().id() == QMetaType::QString)
        __builtin_prefetch(static_cast<const QString*>(value.constData())->constData());
}

// False means that the attribute reads as its default, since setPrimitiveValue keeps no slot for a
// default value.
bool TDOObject::hasStoredValue(int index) const
{
    auto it = std::lower_bound(slots_.begin(), slots_.end(), index,
                               [](const Slot& s, int i) { return s.index < i; });
    return it != slots_.end() && it->index == index;
}

TDOObject* TDOObject::referenceValue(int index) const
{
    return objectFromVariant(storedValue(index));
}

// Stored attributes are tried first, so a subclass's derived key with the same name as an
// attribute is not reached.
QVariant TDOObject::valueForKey(const QString& key) const
{
    const int index = entity_->indexOfAttribute(key);
    if (index >= 0)
        return storedValue(index);
    if (key == QLatin1String("persistentIdentifier"))
        return identifier_;
    return derivedValueForKey(key);
}

// Inside a context the result is that of changeValue. Outside one, a value that cannot be coerced
// is refused and the old one stays.
bool TDOObject::setValueForKey(const QVariant& value, const QString& key)
{
    const int index = entity_->indexOfAttribute(key);
    if (index < 0)
        return false;
    if (context_)
        return context_->changeValue(this, index, value);
    QVariant coerced;
    if (!TDOEditingContext::coerceValue(entity_->attribute(index), value, &coerced))
        return false;
    setPrimitiveValue(index, coerced);
    return true;
}

bool TDOObject::hasManagedProperty(const QString& key) const
{
    return entity_->indexOfAttribute(key) >= 0 || isDerivedKey(key);
}

QVariant TDOObject::committedValueForKey(const QString& key) const
{
    const int index = entity_->indexOfAttribute(key);
    if (index < 0)
        return {};
    if (context_) {
        const auto it = context_->unsaved_.constFind(const_cast<TDOObject*>(this));
        if (it != context_->unsaved_.constEnd()) {
            // An object inserted since the last save has nothing committed, so the result is an
            // invalid variant and not the current value.
            if (it->insertedSinceSave)
                return {};
            // An attribute without an entry here falls through to its current value below.
            if (auto c = it->committed.constFind(index); c != it->committed.constEnd())
                return *c;
        }
    }
    return storedValue(index);
}

QString TDOObject::shortDescription() const
{
    return QStringLiteral("<%1 %2>").arg(entity_->name(), identifier_);
}

bool TDOObject::validateForInsert(platform::Error* outError) const { return validateForUpdate(outError); }

bool TDOObject::validateForUpdate(platform::Error* outError) const
{
    if (!context_)
        return platform::setError(outError, platform::Error(platform::CocoaErrorDomain, TDOValidationObjectError,
                                                            {{platform::LocalizedDescriptionKey,
                                                              TDOTr::tr("%1 is in no editing context.").arg(shortDescription())},
                                                             {TDOValidationObjectErrorKey, shortDescription()}}));
    return context_->validateObject(this, outError);
}

QVariant TDOObject::derivedValueForKey(const QString&) const { return {}; }
void TDOObject::storedValueDidChange(int, const QVariant&) {}
bool TDOObject::isDerivedKey(const QString&) const { return false; }

// Unlike setValueForKey, this reports no refusal: outside a context, a value that cannot be
// coerced leaves the attribute unchanged.
void TDOObject::setStoredValue(int index, const QVariant& value)
{
    if (context_) {
        context_->changeValue(this, index, value);
        return;
    }
    QVariant coerced;
    if (TDOEditingContext::coerceValue(entity_->attribute(index), value, &coerced))
        setPrimitiveValue(index, coerced);
}

// The pointer leads into inverses_, so creating a list for another slot may invalidate it; use it
// at once. Without `create`, a slot that has no list gives null.
std::vector<TDOObject*>* TDOObject::inverseListForSlot(int slot, bool create)
{
    for (InverseList& l : inverses_)
        if (l.slot == slot)
            return &l.objects;
    if (!create)
        return nullptr;
    inverses_.push_back({static_cast<int16_t>(slot), {}});
    return &inverses_.back().objects;
}

// The result is the live list, not a copy. Code that re-points the listed objects while walking it
// must copy it first, as each change adds to or erases from it.
const std::vector<TDOObject*>& TDOObject::inverseObjects(int slot) const
{
    for (const InverseList& l : inverses_)
        if (l.slot == slot)
            return l.objects;
    return emptyObjects();
}

const std::vector<TDOObject*>& TDOObject::objectsReferencing(const TDOEntity* sourceEntity, int attribute) const
{
    // The slot is negative when this entity has no inverse for that reference, and the shared
    // empty list is returned.
    const int slot = entity_->inverseSlot(sourceEntity, attribute);
    return slot < 0 ? emptyObjects() : inverseObjects(slot);
}

void TDOObject::addInverse(int slot, TDOObject* source)
{
    // Appended without a check for duplicates; setPrimitiveValue takes the source out of the old
    // list before adding it to the new one, which keeps one entry per reference.
    inverseListForSlot(slot, true)->push_back(source);
}

void TDOObject::removeInverse(int slot, TDOObject* source)
{
    if (auto* list = inverseListForSlot(slot, false)) {
        auto it = std::find(list->begin(), list->end(), source);
        if (it != list->end())
            list->erase(it);
    }
}

void TDOObject::setPrimitiveValue(int index, const QVariant& value)
{
    const TDOAttribute& attribute = entity_->attribute(index);
    // Only registered, undeleted objects appear in inverse lists through this method; for others
    // the value changes and the lists are left alone.
    const bool live = (flags_ & RegisteredFlag) && !(flags_ & DeletedFlag);
    if (attribute.type == TDOAttributeType::Reference && live) {
        // This must run before the slot is written, since the old destination is read from it.
        // Slot numbers belong to the destination's entity, so each destination is asked for its
        // own.
        if (TDOObject* old = referenceValue(index))
            old->removeInverse(old->entity_->inverseSlot(entity_, index), this);
        if (TDOObject* now = objectFromVariant(value))
            now->addInverse(now->entity_->inverseSlot(entity_, index), this);
    }
    auto it = std::lower_bound(slots_.begin(), slots_.end(), index,
                               [](const Slot& s, int i) { return s.index < i; });
    // An invalid value counts as the default, so clearing an attribute that has a default makes it
    // read as that default. With a default of 0, setting 5 adds a slot and setting 0 again erases
    // it.
    const bool isDefault = !value.isValid() || (attribute.defaultValue.isValid() && value == attribute.defaultValue);
    if (it != slots_.end() && it->index == index) {
        if (isDefault)
            slots_.erase(it);
        else
            it->value = value;
    } else if (!isDefault) {
        // `it` is the lower bound of the index, so inserting there keeps slots_ sorted for the
        // binary searches.
        slots_.insert(it, Slot{static_cast<int16_t>(index), value});
    }
    // The hook runs after the slot is written and receives the value that reads will now give,
    // which is the default when the slot was dropped.
    storedValueDidChange(index, isDefault ? attribute.defaultValue : value);
}

// ---- sibling order ----

int TDOObject::containerAttribute(const QString& entityName) const
{
    // If several references lead to the same entity, the first in attribute order is taken as the
    // container.
    for (const TDOAttribute& a : entity_->attributes())
        if (a.type == TDOAttributeType::Reference && a.destinationEntity == entityName)
            return a.index;
    return -1;
}

qint64 TDOObject::integerValueForSortKey(const QString& key) const
{
    // A value that is unset or does not convert to a number gives 0, so such objects sort together
    // with those whose key is 0.
    return valueForKey(key).toLongLong();
}

void TDOObject::setIntegerValueForSortKey(qint64 value, const QString& key)
{
    // Renumbering goes over the whole list, so this test spares a write for each object whose
    // number already fits.
    if (integerValueForSortKey(key) != value)
        setValueForKey(QVariant::fromValue(value), key);
}

// A null container means the top level and passes as long as the entity has a reference to that
// kind. The walk goes from the container up through its parents: if A holds B, moving A into B
// meets B, then A, and is refused. It ends only because containers form no cycle, which this check
// preserves.
bool TDOObject::canMoveToContainer(const TDOObject* container, const QString& containerEntityName) const
{
    const int attribute = containerAttribute(containerEntityName);
    if (attribute < 0 || (container && container->entityName() != containerEntityName))
        return false;
    // A container of the object's own kind must not be the object or inside it.
    if (container && container->entity_ == entity_)
        for (const TDOObject* p = container; p; p = p->referenceValue(attribute))
            if (p == this)
                return false;
    return true;
}

void TDOObject::moveToContainer(TDOObject* container, const QString& containerEntityName)
{
    const int attribute = containerAttribute(containerEntityName);
    if (attribute >= 0 && referenceValue(attribute) != container)
        setStoredValue(attribute, referenceVariant(container));
}

namespace {
// `array` sorted by the key (then identifier, so equal keys still sort the same every time).
std::vector<TDOObject*> sortedByKey(std::vector<TDOObject*> array, const QString& key)
{
    // Each key is read once up front, as reading it is a virtual call that would otherwise be
    // repeated in every comparison.
    std::vector<std::pair<qint64, TDOObject*>> keyed;
    keyed.reserve(array.size());
    for (TDOObject* o : array)
        keyed.emplace_back(o->integerValueForSortKey(key), o);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second->persistentIdentifier() < b.second->persistentIdentifier();
    });
    for (size_t i = 0; i < keyed.size(); ++i)
        array[i] = keyed[i].second;
    return array;
}

// `rest` with `objects` inserted before its `position`-th element, renumbered.
void placeAndRenumber(std::vector<TDOObject*> rest, size_t position, const std::vector<TDOObject*>& objects, const QString& key)
{
    // Inserting X at position 1 of A, B, C gives A 0, X 100, B 200 and C 300. A position past the
    // end appends.
    position = std::min(position, rest.size());
    rest.insert(rest.begin() + static_cast<std::ptrdiff_t>(position), objects.begin(), objects.end());
    for (size_t i = 0; i < rest.size(); ++i)
        rest[i]->setIntegerValueForSortKey(qint64(i) * 100, key);
}

// Drops nulls and repeats, keeping the first occurrence, so no object is inserted and numbered
// twice.
std::vector<TDOObject*> uniqueObjects(const std::vector<TDOObject*>& objects)
{
    std::vector<TDOObject*> out;
    QSet<TDOObject*> seen;
    for (TDOObject* o : objects)
        if (o && !seen.contains(o)) {
            seen.insert(o);
            out.push_back(o);
        }
    return out;
}
} // namespace

// `toIndex` counts places in the sorted array with the moving objects still in it, so it is turned
// into a position among those that stay. Moving A to 3 in A, B, C, D passes B and C, giving
// position 2 and the order B, C, A, D. Containers are neither checked nor changed here.
void TDOObject::moveObjects(const std::vector<TDOObject*>& objects, size_t toIndex,
                            const std::vector<TDOObject*>& arraySortedByIntegerKey, const QString& integerKey)
{
    const std::vector<TDOObject*> moving = uniqueObjects(objects);
    const QSet<TDOObject*> movingSet(moving.begin(), moving.end());
    std::vector<TDOObject*> rest;
    size_t position = 0;
    const std::vector<TDOObject*> array = sortedByKey(arraySortedByIntegerKey, integerKey);
    for (size_t i = 0; i < array.size(); ++i) {
        if (movingSet.contains(array[i]))
            continue;
        if (i < toIndex)
            ++position;
        rest.push_back(array[i]);
    }
    placeAndRenumber(std::move(rest), position, moving, integerKey);
}

bool TDOObject::moveObjects(const std::vector<TDOObject*>& objects, size_t toIndex, TDOObject* container,
                            const QString& containerEntityName, const std::vector<TDOObject*>& visibleObjects,
                            const std::vector<TDOObject*>& allContainedObjects, const QString& sortedByIntegerKey)
{
    const std::vector<TDOObject*> moving = uniqueObjects(objects);
    // Every object is checked before the first is moved, so a refusal leaves all of them
    // untouched.
    for (const TDOObject* o : moving)
        if (o->hasBeenDeletedOrInvalidated() || !o->canMoveToContainer(container, containerEntityName))
            return false;
    const QSet<TDOObject*> movingSet(moving.begin(), moving.end());
    // Where the objects go, said by their shown neighbours: before the first
    // shown object that stays at or after the index, else after the last one before it.
    toIndex = std::min(toIndex, visibleObjects.size());
    TDOObject* before = nullptr;
    TDOObject* after = nullptr;
    // With A, B, C shown and B moving to index 1, B is skipped and C becomes `before`. At index 3
    // nothing follows, so the second loop makes C `after`. At most one of the two is set.
    for (size_t i = toIndex; i < visibleObjects.size() && !before; ++i)
        if (!movingSet.contains(visibleObjects[i]))
            before = visibleObjects[i];
    for (size_t i = toIndex; i > 0 && !before && !after; --i)
        if (!movingSet.contains(visibleObjects[i - 1]))
            after = visibleObjects[i - 1];

    for (TDOObject* o : moving)
        o->moveToContainer(container, containerEntityName);

    std::vector<TDOObject*> rest;
    // The moving objects are filtered out here, so it does not matter whether the given list
    // already holds them.
    for (TDOObject* o : sortedByKey(allContainedObjects, sortedByIntegerKey))
        if (!movingSet.contains(o))
            rest.push_back(o);
    // Used when no shown neighbour is found, for instance when all shown objects are moving: index
    // 0 goes to the front, any other to the end.
    size_t position = toIndex == 0 ? 0 : rest.size();
    for (size_t i = 0; i < rest.size(); ++i) {
        // If A, h, B are contained but only A and B shown, moving X to index 1 finds B at 2 and
        // gives A, h, X, B, so the hidden h stays next to A.
        if (rest[i] == before) {
            position = i;
            break;
        }
        if (rest[i] == after) {
            position = i + 1;
            break;
        }
    }
    placeAndRenumber(std::move(rest), position, moving, sortedByIntegerKey);
    return true;
}
