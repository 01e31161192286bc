#pragma once
// Observation of values by key: any object that derives from KeyValueObservable
// can be observed for its keys (and key paths through related objects). An
// object nobody observes pays one null pointer; will/didChangeValueForKey on it
// return at once.

#include "Platform/ObservationToken.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace platform {

enum KeyValueObservingOptions : unsigned {
    KeyValueObservingOptionNew = 0x01,
    KeyValueObservingOptionOld = 0x02,
    KeyValueObservingOptionInitial = 0x04, // call once at registration with the current value
    KeyValueObservingOptionPrior = 0x08,   // also call before the change (isPrior, old value only)
};

enum class KeyValueChangeKind { Setting = 1, Insertion = 2, Removal = 3, Replacement = 4 };

struct KeyValueChange {
    KeyValueChangeKind kind = KeyValueChangeKind::Setting;
    QVariant oldValue; // filled when Old was asked (and for prior calls)
    QVariant newValue; // filled when New was asked (not for prior calls)
    bool isPrior = false;
};

class KeyValueObservable;

// Object values travel inside QVariant as a KeyValueObservable pointer, so key
// paths can walk through them ("project.folder.name").
QVariant keyValueObjectVariant(KeyValueObservable* object);
KeyValueObservable* keyValueObjectFromVariant(const QVariant& value);

class KeyValueObservable {
public:
    using Callback = std::function<void(const KeyValueChange&)>;

    KeyValueObservable(const KeyValueObservable&) = delete;
    KeyValueObservable& operator=(const KeyValueObservable&) = delete;

    // The value for one key. Subclasses answer their own keys; unknown keys give an invalid QVariant.
    virtual QVariant valueForKey(const QString& key) const;
    // Follows a dotted path; a missing or non-object step gives an invalid QVariant.
    QVariant valueForKeyPath(const QString& keyPath) const;

    // Observes a key or a dotted key path; when an object along the path changes,
    // observation moves to the new object and the observer hears the new end value.
    // The observation lasts as long as the token (or until this object is destroyed).
    [[nodiscard]] ObservationToken addObserver(const QString& keyPath, unsigned options, Callback callback);

    // Manual change notification: bracket every change of an observable key.
    // Nested brackets for the same key notify once, at the outermost did.
    void willChangeValueForKey(const QString& key);
    void didChangeValueForKey(const QString& key);
    void willChange(KeyValueChangeKind kind, const QString& key);
    void didChange(KeyValueChangeKind kind, const QString& key);

    bool hasObservers() const { return observers_ != nullptr; }

    // Keys whose value derives from others: observers of `key` also hear changes
    // of the keys (or key paths) returned here.
    virtual QStringList keyPathsForValuesAffectingValueForKey(const QString& key) const;

protected:
    KeyValueObservable() = default;
    virtual ~KeyValueObservable();

private:
    friend struct KeyValueObserverRegistry;
    struct Observers;
    Observers* observers_ = nullptr;
};

} // namespace platform
