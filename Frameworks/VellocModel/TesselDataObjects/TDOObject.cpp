#include "VellocModel/TesselDataObjects/TDOObject.h"

#include "VellocModel/TesselDataObjects/TDOEditingContext.h"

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

const QVariant& TDOObject::storedValue(int index) const
{
    auto it = std::lower_bound(slots_.begin(), slots_.end(), index,
                               [](const Slot& s, int i) { return s.index < i; });
    if (it != slots_.end() && it->index == index)
        return it->value;
    const QVariant& def = entity_->attribute(index).defaultValue;
    return def.isValid() ? def : nullVariant();
}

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

QVariant TDOObject::valueForKey(const QString& key) const
{
    const int index = entity_->indexOfAttribute(key);
    if (index >= 0)
        return storedValue(index);
    if (key == QLatin1String("persistentIdentifier"))
        return identifier_;
    return derivedValueForKey(key);
}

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
            if (it->insertedSinceSave)
                return {};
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

QVariant TDOObject::derivedValueForKey(const QString&) const { return {}; }
void TDOObject::storedValueDidChange(int, const QVariant&) {}
bool TDOObject::isDerivedKey(const QString&) const { return false; }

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

const std::vector<TDOObject*>& TDOObject::inverseObjects(int slot) const
{
    for (const InverseList& l : inverses_)
        if (l.slot == slot)
            return l.objects;
    return emptyObjects();
}

const std::vector<TDOObject*>& TDOObject::objectsReferencing(const TDOEntity* sourceEntity, int attribute) const
{
    const int slot = entity_->inverseSlot(sourceEntity, attribute);
    return slot < 0 ? emptyObjects() : inverseObjects(slot);
}

void TDOObject::addInverse(int slot, TDOObject* source)
{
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
    const bool live = (flags_ & RegisteredFlag) && !(flags_ & DeletedFlag);
    if (attribute.type == TDOAttributeType::Reference && live) {
        if (TDOObject* old = referenceValue(index))
            old->removeInverse(old->entity_->inverseSlot(entity_, index), this);
        if (TDOObject* now = objectFromVariant(value))
            now->addInverse(now->entity_->inverseSlot(entity_, index), this);
    }
    auto it = std::lower_bound(slots_.begin(), slots_.end(), index,
                               [](const Slot& s, int i) { return s.index < i; });
    const bool isDefault = !value.isValid() || (attribute.defaultValue.isValid() && value == attribute.defaultValue);
    if (it != slots_.end() && it->index == index) {
        if (isDefault)
            slots_.erase(it);
        else
            it->value = value;
    } else if (!isDefault) {
        slots_.insert(it, Slot{static_cast<int16_t>(index), value});
    }
    storedValueDidChange(index, isDefault ? attribute.defaultValue : value);
}
