#include "App/ContentTableView/ReactiveValues/ReactiveBooleanValuedObserver.h"

namespace velloc {

ReactiveBooleanValuedObserver::ReactiveBooleanValuedObserver(platform::KeyValueObservable* object, const QString& keyPath, Expression expression)
    : object_(object)
    , keyPath_(keyPath)
    , expression_(std::move(expression))
{
    value_ = expression_(object_ ? object_->valueForKeyPath(keyPath_) : QVariant());
    startObserving(true);
}

void ReactiveBooleanValuedObserver::startObserving(bool observes)
{
    objectType_ = object_ ? &typeid(*object_) : nullptr;
    if (!object_ || !observes)
        return;
    observation_ = object_->addObserver(keyPath_, platform::KeyValueObservingOptionNew,
        [this](const platform::KeyValueChange& change) { observedValueChanged(change.newValue); });
}

void ReactiveBooleanValuedObserver::observedValueChanged(const QVariant& newValue)
{
    const bool mapped = expression_(newValue);
    if (mapped == value_)
        return;
    value_ = mapped;
    pushNewValue(mapped);
}

void ReactiveBooleanValuedObserver::setObject(platform::KeyValueObservable* object, bool observes)
{
    if (object == object_ && !keptValue_ && (!object || observes == observation_.isActive()))
        return;
    keptValue_ = false;
    observation_.reset();
    const bool previous = value_;
    object_ = object;
    startObserving(observes);
    value_ = expression_(object_ ? object_->valueForKeyPath(keyPath_) : QVariant());
    if (value_ != previous)
        pushNewValue(value_);
}

void ReactiveBooleanValuedObserver::unbindKeepingValue()
{
    if (!object_)
        return;
    observation_.reset();
    object_ = nullptr;
    objectType_ = nullptr;
    keptValue_ = true;
}

QString ReactiveBooleanValuedObserver::description()
{
    return QStringLiteral("[observing %1 of %2]").arg(keyPath_, reactiveObservedObjectDescription(objectType_, object_));
}

} // namespace velloc
