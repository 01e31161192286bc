#pragma once
// A place a value lives, for the model's bindings (the window's focus, its
// display names): an object's key path, read and observed through
// platform::KeyValueObservable, and, for a place values are put into, how a
// value is put there. KeyValueObservable reads any key but sets none, so a
// destination brings its setter; a destination may also be a plain callback
// with no object behind it.
//
// Lists of objects travel as a QVariantList of keyValueObjectVariant values
// (VLMVariantFromObjects / VLMObjectsFromVariant).
//
// Main thread only, like the objects it names.

#include "Platform/KeyValueObserving.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

struct VLMBindingPoint {
    platform::KeyValueObservable* object = nullptr;
    QString keyPath;
    std::function<void(const QVariant&)> setter;

    // A point read and observed at the object's key path.
    static VLMBindingPoint source(platform::KeyValueObservable* object, const QString& keyPath);
    // A point values are put into with `setter`; readable when it names an object and a key path.
    static VLMBindingPoint destination(platform::KeyValueObservable* object, const QString& keyPath,
                                       std::function<void(const QVariant&)> setter);
    // A destination that is only a callback.
    static VLMBindingPoint callback(std::function<void(const QVariant&)> setter);

    bool canRead() const { return object != nullptr && !keyPath.isEmpty(); }
    bool canWrite() const { return bool(setter); }
    bool isValid() const { return canRead() || canWrite(); }

    // Invalid when the point cannot be read.
    QVariant value() const;
    // Nothing happens at a point that cannot be written.
    void setValue(const QVariant& value) const;
    // Calls `changed` after each change of the value (not before it, not at
    // registration); an inert token for a point that cannot be read.
    [[nodiscard]] platform::ObservationToken observe(std::function<void()> changed) const;
};

QVariant VLMVariantFromObjects(const std::vector<platform::KeyValueObservable*>& objects);
// The objects of a list (or of a single object value); other entries are skipped.
std::vector<platform::KeyValueObservable*> VLMObjectsFromVariant(const QVariant& value);
