/*
 * Turns a key path of an object into a boolean source by mapping its values through an expression
 * and pushing only when the mapped result changes. An observer can hold its own observation, or a
 * group can hold one over the key paths of several observers and hand each change to the matching
 * one. Rebinding pushes only if the new object maps to a different value; unbinding keeps the last
 * value silently.
 */
#include "App/ContentTableView/ReactiveValues/ReactiveBooleanValuedObserver.h"

namespace velloc {

ReactiveBooleanValuedObserver::ReactiveBooleanValuedObserver(platform::KeyValueObservable* object, const QString& keyPath, Expression expression)
    : object_(object)
    , keyPath_(keyPath)
    , expression_(std::move(expression))
{
    // Without an object the expression receives an invalid QVariant, so it has to accept one.
    value_ = expression_(object_ ? object_->valueForKeyPath(keyPath_) : QVariant());
    startObserving(true);
}

void ReactiveBooleanValuedObserver::startObserving(bool observes)
{
    // Recorded before the early return, because observers in a group are bound with `observes`
    // false and description() still uses the type.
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
    // A kept value rules out this shortcut even when both objects are null: it belongs to the
    // former object and must be computed again.
    if (object == object_ && !keptValue_ && (!object || observes == observation_.isActive()))
        return;
    keptValue_ = false;
    observation_.reset();
    const bool previous = value_;
    object_ = object;
    startObserving(observes);
    // Object, observation and value are all in place before the push, so a sink that reads back or
    // rebinds meets the new binding.
    value_ = expression_(object_ ? object_->valueForKeyPath(keyPath_) : QVariant());
    if (value_ != previous)
        pushNewValue(value_);
}

void ReactiveBooleanValuedObserver::unbindKeepingValue()
{
    // With no object bound, an earlier kept value stays marked as kept.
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

void ReactiveBooleanValuedObserverGroup::setObject(const std::vector<std::shared_ptr<ReactiveBooleanValuedObserver>>& observers,
                                                   platform::KeyValueObservable* object, bool observes)
{
    const bool observing = object && observes;
    // Silence the old object before the observers push: a sink's reaction
    // must not reach them with its values. Its records stay for the move
    // to the new object below.
    if (observers != observers_) {
        // Another list can have other key paths and indexes, so the old observation cannot be
        // carried over.
        observation_ = {};
        observers_ = observers;
    } else if (!observing) {
        observation_.setObject(nullptr);
    } else if (object != observation_.object()) {
        observation_.suspend();
    }
    // False stops each observer from adding its own observation beside the group's.
    for (const auto& observer : observers)
        observer->setObject(object, false);
    object_ = object;
    if (!observing)
        return;
    if (!observation_.isValid()) {
        // Key paths follow the order of observers_, so the index delivered with a change selects
        // its observer: path 2 goes to observers_[2].
        QStringList keyPaths;
        keyPaths.reserve(qsizetype(observers.size()));
        for (const auto& observer : observers)
            keyPaths.append(observer->keyPath());
        observation_ = platform::KeyValueObservation(keyPaths, platform::KeyValueObservingOptionNew,
                                                     [this](qsizetype path, const platform::KeyValueChange& change) {
                                                         // A copy: an observer's sinks may rebind the group.
                                                         if (const auto observer = observers_.at(size_t(path)))
                                                             observer->observedValueChanged(change.newValue);
                                                     });
    }
    // Comes after the loop above, so the observers already hold the new object's values when its
    // changes start arriving.
    observation_.setObject(object);
}

void ReactiveBooleanValuedObserverGroup::unbindKeepingValues()
{
    // The records stay on the object (silent) for the next object to take
    // over: a cell going to the reuse pool is bound again soon.
    observation_.suspend();
    object_ = nullptr;
    for (const auto& observer : observers_)
        observer->unbindKeepingValue();
}

} // namespace velloc
