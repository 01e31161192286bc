#pragma once
// Observation of values by key: any object that derives from KeyValueObservable
// can be observed for its keys (and key paths through related objects). An
// object nobody observes pays one null pointer; will/didChangeValueForKey on it
// return at once.
//
// Everything runs on the thread that makes the change (the GUI thread): there is
// no locking, and observers are called synchronously from didChange/willChange.

#include "Platform/ObservationToken.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

namespace platform {

enum KeyValueObservingOptions : unsigned {
    KeyValueObservingOptionNew = 0x01,
    KeyValueObservingOptionOld = 0x02,
    KeyValueObservingOptionInitial = 0x04, // call once at registration (newValue filled when New is asked)
    KeyValueObservingOptionPrior = 0x08,   // also call before the change (isPrior, old value only)
};

enum class KeyValueChangeKind { Setting = 1, Insertion = 2, Removal = 3, Replacement = 4 };

// How a to-many (set) value changes: Union adds objects, Minus removes them,
// Intersect keeps only the objects given, Set replaces the whole value.
enum class KeyValueSetMutationKind { Union = 1, Minus, Intersect, Set };

struct KeyValueChange {
    // The kind given to willChange/didChange when the observed key itself changed;
    // Setting when the change came through a dependent key or an earlier step of the path.
    KeyValueChangeKind kind = KeyValueChangeKind::Setting;
    QVariant oldValue; // filled when Old was asked (and for prior calls)
    QVariant newValue; // filled when New was asked (not for prior calls)
    bool isPrior = false;
    // For a set mutation of the observed key: the objects it adds or removes
    // (both, for a replacement). Empty for plain settings.
    QVariantList changedObjects;
};

class KeyValueObservable;

// Object values travel inside QVariant as a KeyValueObservable pointer, so key
// paths can walk through them ("project.folder.name"). A null object gives an
// invalid QVariant.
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
    // An empty key path (or one with an empty step) gives an inert token.
    [[nodiscard]] ObservationToken addObserver(const QString& keyPath, unsigned options, Callback callback);
    // Observes several key paths at once, each as the single form would, with
    // one token and one callback told which path (its index) changed: an
    // observer of many keys of one object costs one registration. Any invalid
    // path, or none, gives an inert token.
    using GroupCallback = std::function<void(qsizetype path, const KeyValueChange&)>;
    [[nodiscard]] ObservationToken addObserver(const QStringList& keyPaths, unsigned options, GroupCallback callback);

    // Manual change notification: bracket every change of an observable key.
    // Nested brackets for the same key notify once, at the outermost did.
    // A did without a will seen by an observer (it was added in between) is not reported to it.
    void willChangeValueForKey(const QString& key) { willChange(KeyValueChangeKind::Setting, key); }
    void didChangeValueForKey(const QString& key) { didChange(KeyValueChangeKind::Setting, key); }
    void willChange(KeyValueChangeKind kind, const QString& key)
    {
        if (observers_) // the only cost an unobserved object pays
            notifyObservers(kind, key, true);
    }
    void didChange(KeyValueChangeKind kind, const QString& key)
    {
        if (observers_)
            notifyObservers(kind, key, false);
    }
    // A set mutation: Union is reported as an insertion, Minus and Intersect as
    // a removal, Set as a replacement, with the objects that actually come or
    // go (read from the value for the key at the will). Pass the same
    // arguments to both.
    void willChangeValueForKey(const QString& key, KeyValueSetMutationKind mutation, const QVariantList& objects)
    {
        if (observers_)
            notifySetMutation(mutation, key, objects, true);
    }
    void didChangeValueForKey(const QString& key, KeyValueSetMutationKind mutation, const QVariantList& objects)
    {
        if (observers_)
            notifySetMutation(mutation, key, objects, false);
    }

    bool hasObservers() const { return observers_ != nullptr; }

    // Keys whose value derives from others: observers of `key` also hear changes
    // of the keys (or key paths) returned here. Dependencies are followed transitively.
    // Every object of a class must answer the same: they are read once per class.
    virtual QStringList keyPathsForValuesAffectingValueForKey(const QString& key) const;

protected:
    KeyValueObservable() = default;
    virtual ~KeyValueObservable();

private:
    friend struct KeyValueObserverRegistry;
    struct Observers;
    void notifyObservers(KeyValueChangeKind kind, const QString& key, bool will);
    void notifySetMutation(KeyValueSetMutationKind mutation, const QString& key, const QVariantList& objects, bool will);
    Observers* observers_ = nullptr;
};

struct KeyValueObservationNode;

// An observation of fixed key paths that moves from one object to another,
// keeping its paths, options and callback: a row cell shown for one object
// after another retargets it instead of registering anew. It observes as
// addObserver's group form does while it has an object; setObject(nullptr)
// (and the object's destruction) stops it until the next setObject. A move
// keeps the records of the objects both objects' paths reach (a project
// several rows share) and moves those of the old object to the new one. The
// Initial option calls at every setObject to an object. Destroying it ends
// the observation.
class KeyValueObservation {
public:
    KeyValueObservation() = default;
    // Invalid key paths (or none) give an observation that never calls.
    KeyValueObservation(const QStringList& keyPaths, unsigned options, KeyValueObservable::GroupCallback callback);
    KeyValueObservation(KeyValueObservation&& other) noexcept;
    KeyValueObservation& operator=(KeyValueObservation&& other) noexcept;
    KeyValueObservation(const KeyValueObservation&) = delete;
    KeyValueObservation& operator=(const KeyValueObservation&) = delete;
    ~KeyValueObservation();

    void setObject(KeyValueObservable* object);
    // Stops calling at once, as setObject(nullptr) does, but leaves the
    // records on the object until the next setObject moves them (or the
    // object's destruction drops them): a cell on its way to the reuse pool
    // lets go for nothing, and its next object takes the records over.
    void suspend();
    // The object observed now (none once it was destroyed or while suspended).
    KeyValueObservable* object() const;
    bool isValid() const { return node_ != nullptr; }

private:
    std::shared_ptr<KeyValueObservationNode> node_;
};

} // namespace platform
