#pragma once
// The value at a key path of a model object, followed through key-value
// observation. A push happens when the new value is not the identical object
// to the stored one (see ReactiveObjectValue.h for identity of plain values).
//
// The observer does not own the object. With no object nothing is observed and
// the value is nil. A missing value is nil; a key that answers the null marker
// passes it on like any other value.

#include "App/ContentTableView/ReactiveValues/ReactiveValueSource.h"
#include "Platform/KeyValueObserving.h"

#include <typeinfo>

namespace velloc {

class ReactiveObjectValuedObserver : public ReactiveObjectSourceImplementation {
public:
    // Reads the current value without pushing, then observes new values.
    ReactiveObjectValuedObserver(platform::KeyValueObservable* object, const QString& keyPath);

    // Rebinds: pushes when the new object's value is not identical to the old one.
    void setObject(platform::KeyValueObservable* object);
    platform::KeyValueObservable* object() const { return object_; }
    const QString& keyPath() const { return keyPath_; }

    QVariant value() override { return value_; }
    // "[observing keyPath of <Class 0x…>]".
    QString description() override;

private:
    void startObserving();
    void observedValueChanged(const QVariant& newValue);

    platform::KeyValueObservable* object_ = nullptr;
    // Taken at binding, so the description never reads an object that is gone.
    const std::type_info* objectType_ = nullptr;
    QString keyPath_;
    QVariant value_;
    platform::ObservationToken observation_;
};

} // namespace velloc
