/*
 * Keeps the last value read from one key path and pushes to its sinks when that value is replaced,
 * either by an observed change or by binding to another object. Both ways compare with the stored
 * value first and store the new one before pushing, so a sink that calls value() while it is told
 * reads the new value.
 */
#include "App/ContentTableView/ReactiveValues/ReactiveObjectValuedObserver.h"

namespace velloc {

ReactiveObjectValuedObserver::ReactiveObjectValuedObserver(platform::KeyValueObservable* object, const QString& keyPath)
    : object_(object)
    , keyPath_(keyPath)
{
    if (object_)
        value_ = object_->valueForKeyPath(keyPath_);
    startObserving();
}

void ReactiveObjectValuedObserver::startObserving()
{
    objectType_ = object_ ? &typeid(*object_) : nullptr;
    if (!object_)
        return;
    observation_ = object_->addObserver(keyPath_, platform::KeyValueObservingOptionNew,
        [this](const platform::KeyValueChange& change) { observedValueChanged(change.newValue); });
}

void ReactiveObjectValuedObserver::observedValueChanged(const QVariant& newValue)
{
    if (reactiveObjectsIdentical(newValue, value_))
        return;
    value_ = newValue;
    pushNewValue(value_);
}

void ReactiveObjectValuedObserver::setObject(platform::KeyValueObservable* object)
{
    if (object == object_)
        return;
    // Ended before object_ changes, so no change of the old object is compared with the new one's
    // value.
    observation_.reset();
    const QVariant previous = value_;
    object_ = object;
    startObserving();
    value_ = object_ ? object_->valueForKeyPath(keyPath_) : QVariant();
    if (!reactiveObjectsIdentical(value_, previous))
        pushNewValue(value_);
}

QString ReactiveObjectValuedObserver::description()
{
    return QStringLiteral("[observing %1 of %2]").arg(keyPath_, reactiveObservedObjectDescription(objectType_, object_));
}

} // namespace velloc
