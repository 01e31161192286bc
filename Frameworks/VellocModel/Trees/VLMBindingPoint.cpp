/*
 * Makes the three sorts of binding point and reads, writes and observes through them. What a point
 * can do follows from the fields filled in: an object with a key path can be read and observed, a
 * setter can be written to. The object is a borrowed pointer and must outlive the use of the
 * point.
 */
#include "VellocModel/Trees/VLMBindingPoint.h"

VLMBindingPoint VLMBindingPoint::source(platform::KeyValueObservable* object, const QString& keyPath)
{
    return VLMBindingPoint{object, keyPath, nullptr};
}

VLMBindingPoint VLMBindingPoint::destination(platform::KeyValueObservable* object, const QString& keyPath,
                                             std::function<void(const QVariant&)> setter)
{
    return VLMBindingPoint{object, keyPath, std::move(setter)};
}

VLMBindingPoint VLMBindingPoint::callback(std::function<void(const QVariant&)> setter)
{
    return VLMBindingPoint{nullptr, QString(), std::move(setter)};
}

QVariant VLMBindingPoint::value() const
{
    return canRead() ? object->valueForKeyPath(keyPath) : QVariant();
}

void VLMBindingPoint::setValue(const QVariant& value) const
{
    if (setter)
        setter(value);
}

platform::ObservationToken VLMBindingPoint::observe(std::function<void()> changed) const
{
    if (!canRead() || !changed)
        return {};
    // Prior notifications are filtered out, so that a callback reading value() sees the new value
    // and runs once per change.
    return object->addObserver(keyPath, 0, [changed = std::move(changed)](const platform::KeyValueChange& change) {
        if (!change.isPrior)
            changed();
    });
}

QVariant VLMVariantFromObjects(const std::vector<platform::KeyValueObservable*>& objects)
{
    // Null pointers are left out, so the list can be shorter than the input; no objects give an
    // empty list, not nil.
    QVariantList list;
    list.reserve(qsizetype(objects.size()));
    for (platform::KeyValueObservable* object : objects)
        if (object)
            list.push_back(platform::keyValueObjectVariant(object));
    return list;
}

std::vector<platform::KeyValueObservable*> VLMObjectsFromVariant(const QVariant& value)
{
    std::vector<platform::KeyValueObservable*> objects;
    // Entries keep their order and duplicates stay. The pointers are borrowed.
    if (value.metaType().id() == QMetaType::QVariantList) {
        for (const QVariant& entry : value.toList())
            if (platform::KeyValueObservable* object = platform::keyValueObjectFromVariant(entry))
                objects.push_back(object);
    } else if (platform::KeyValueObservable* object = platform::keyValueObjectFromVariant(value)) {
        objects.push_back(object);
    }
    return objects;
}
