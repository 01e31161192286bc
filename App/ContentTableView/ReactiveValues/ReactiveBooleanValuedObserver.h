#pragma once
// A boolean fact about a model object: the value at a key path, mapped to a
// boolean by an expression, and followed through key-value observation.
//
// The observer does not own the object (model objects belong to their editing
// context); it only compares and prints the pointer once the object is gone.
// With no object nothing is observed and the value is the expression's answer
// for nil. A missing value reaches the expression as nil (an invalid
// QVariant); a key may also answer the null marker, which the expression
// should treat as absent too (isReactiveEmptyValue covers both).

#include "App/ContentTableView/ReactiveValues/ReactiveValueSource.h"
#include "Platform/KeyValueObserving.h"

#include <functional>
#include <memory>
#include <vector>
#include <typeinfo>

namespace velloc {

class ReactiveBooleanValuedObserver : public ReactiveBooleanSourceImplementation {
public:
    using Expression = std::function<bool(const QVariant& value)>;

    // Reads and maps the current value without pushing, then observes new values.
    ReactiveBooleanValuedObserver(platform::KeyValueObservable* object, const QString& keyPath, Expression expression);

    // Rebinds: pushes when the new object's mapped value differs from the old
    // one. Without `observes` the value is read once and nothing is followed
    // (a prototype cell binds a row only for the moment it measures it).
    void setObject(platform::KeyValueObservable* object, bool observes = true);
    // Stops observing and lets go of the object, keeping the value (and what
    // the sinks were told) until the next setObject: a cell on its way to
    // the reuse pool pushes nothing that its next object would push back.
    void unbindKeepingValue();
    platform::KeyValueObservable* object() const { return object_; }
    const QString& keyPath() const { return keyPath_; }

    bool value() override { return value_; }
    // "[observing keyPath of <Class 0x…>]".
    QString description() override;

private:
    friend class ReactiveBooleanValuedObserverGroup;
    void startObserving(bool observes);
    void observedValueChanged(const QVariant& newValue);

    bool value_ = false;
    platform::KeyValueObservable* object_ = nullptr;
    // Taken at binding, so the description never reads an object that is gone.
    const std::type_info* objectType_ = nullptr;
    // Unbound by unbindKeepingValue: value_ is the last object's, not nil's.
    bool keptValue_ = false;
    QString keyPath_;
    Expression expression_;
    // Last member: destroyed first, so no callback reaches a half-destroyed observer.
    platform::ObservationToken observation_;
};

// Observers of one object bound together through one observation of all
// their key paths: a row's dozen facts about its action cost one
// registration, not one each. Each observer keeps its own value and pushes
// as it would alone.
class ReactiveBooleanValuedObserverGroup {
public:
    // Binds every observer to the object (see setObject); they follow it
    // through the group unless `observes` is false.
    void setObject(const std::vector<std::shared_ptr<ReactiveBooleanValuedObserver>>& observers,
                   platform::KeyValueObservable* object, bool observes = true);
    // Every observer lets go as unbindKeepingValue does.
    void unbindKeepingValues();

private:
    std::vector<std::shared_ptr<ReactiveBooleanValuedObserver>> observers_;
    platform::KeyValueObservable* object_ = nullptr;
    // One observation of the observers' key paths, moved from object to
    // object while the observers stay the same. Last member: destroyed
    // first, so no callback reaches the observers' list half gone.
    platform::KeyValueObservation observation_;
};

} // namespace velloc
