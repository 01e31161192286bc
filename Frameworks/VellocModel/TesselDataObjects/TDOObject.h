#pragma once
// The persistent object: an entity, a persistent identifier and the stored
// attribute values, owned by one editing context. Values are kept sparsely
// (only those that differ from the attribute's default), since most of an
// action's attributes are unset; references also keep an inverse list on the
// destination so children and other to-many relationships cost no search.

#include "Platform/KeyValueObserving.h"
#include "VellocModel/TesselDataObjects/TDOEntity.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <vector>

class TDOEditingContext;

namespace platform {
class Error;
}

// Validation errors (platform::CocoaErrorDomain, inside its validation range).
enum TDOValidationErrorCode : int {
    TDOValidationObjectError = 1550,              // a deleted object, or a value the model refuses
    TDOValidationMultipleErrors = 1560,           // several: each one under TDODetailedErrorsKey
    TDOValidationMissingMandatoryProperty = 1570, // a value the object cannot be without
};
// User-info keys of a validation error: the key and the object it is about.
inline const QString TDOValidationKeyErrorKey = QStringLiteral("NSValidationErrorKey");
inline const QString TDOValidationObjectErrorKey = QStringLiteral("NSValidationErrorObject"); // its short description

// A value that is stable while the program runs: the entity and the primary key.
struct TDOObjectID {
    QString entityName;
    QString primaryKey;
    bool operator==(const TDOObjectID&) const = default;
};

class TDOObject : public platform::KeyValueObservable {
public:
    ~TDOObject() override;

    const TDOEntity* entity() const { return entity_; }
    const QString& entityName() const { return entity_->name(); }
    TDOEditingContext* editingContext() const { return context_; }

    const QString& persistentIdentifier() const { return identifier_; }
    TDOObjectID objectID() const { return {entity_->name(), identifier_}; }

    // Liveness. A deleted object stays in memory (undo may bring it back) but
    // must not be edited; an invalidated one belongs to a context that was reset.
    bool isInserted() const { return flags_ & InsertedFlag; }
    bool isDeleted() const { return flags_ & DeletedFlag; }
    bool isInvalidated() const { return flags_ & InvalidatedFlag; }
    bool hasBeenDeletedOrInvalidated() const { return flags_ & (DeletedFlag | InvalidatedFlag); }

    // Key-value access over stored attributes and the subclass's derived keys.
    QVariant valueForKey(const QString& key) const override;
    // Stored attributes only; an object value may be given as a key-value object
    // variant. Derived and unknown keys are refused (false).
    bool setValueForKey(const QVariant& value, const QString& key);
    bool hasManagedProperty(const QString& key) const;
    // The value as last saved (the current value for an object never saved).
    QVariant committedValueForKey(const QString& key) const;

    // Keys changed since the last processPendingChanges (valid while the
    // objects-did-change notification is being delivered).
    const QSet<QString>& changedKeys() const { return changedKeys_; }

    QString shortDescription() const;

    // Whether the object may be saved as it is: not deleted, every stored value
    // one the model accepts (the checks of the setters, which also cover what a
    // transaction brings in), mandatory references set to live objects. One
    // failure gives its error; several give TDOValidationMultipleErrors with
    // each under TDODetailedErrorsKey.
    bool validateForInsert(platform::Error* outError) const;
    bool validateForUpdate(platform::Error* outError) const;

    // ---- storage, for the model and the store ----
    const QVariant& storedValue(int index) const;
    // Hints for a reader about to walk many objects (memory it will read soon
    // is asked for ahead): the stored values, and a stored string's text.
    void prefetchStoredValues() const { __builtin_prefetch(slots_.data()); }
    // And whether it was deleted or invalidated (hasBeenDeletedOrInvalidated).
    void prefetchLiveness() const { __builtin_prefetch(&flags_); }
    void prefetchStoredString(int index) const;
    TDOObject* referenceValue(int index) const;
    bool hasStoredValue(int index) const;
    // Objects whose reference `entity()->inverses()[slot]` points at this one.
    const std::vector<TDOObject*>& inverseObjects(int slot) const;
    // The inverse list of the references of `sourceEntity.attribute` that point here.
    const std::vector<TDOObject*>& objectsReferencing(const TDOEntity* sourceEntity, int attribute) const;

    // Changes a stored attribute through the editing context (tracking, undo,
    // observation); an object outside any context just takes the value.
    void setStoredValue(int index, const QVariant& value);

    static QVariant referenceVariant(TDOObject* object);
    static TDOObject* objectFromVariant(const QVariant& value);

    // ---- sibling order ----
    // Moves `objects` (in this order) into `container` (none = the top level of
    // that entity's objects; for actions, the inbox) to `toIndex` among
    // `visibleObjects`, the container's children as shown. The other children
    // (`allContainedObjects`, shown or not) keep their order, so hidden ones
    // stay beside the neighbours they had. The integer key is then renumbered
    // (0, 100, 200, …). False, with nothing changed, when an object cannot go
    // there (into itself or its own contents, or a container of the wrong kind).
    static bool moveObjects(const std::vector<TDOObject*>& objects, size_t toIndex, TDOObject* container,
                            const QString& containerEntityName, const std::vector<TDOObject*>& visibleObjects,
                            const std::vector<TDOObject*>& allContainedObjects, const QString& sortedByIntegerKey);
    // Moves `objects` to `toIndex` of `array` (its order by the key; objects
    // not in it are added) and renumbers the key in the new order.
    static void moveObjects(const std::vector<TDOObject*>& objects, size_t toIndex,
                            const std::vector<TDOObject*>& arraySortedByIntegerKey, const QString& integerKey);

    // Hooks of the moves: the value of the sort key (a subclass may keep it on
    // another object), and whether and how the object goes into a container.
    virtual qint64 integerValueForSortKey(const QString& key) const;
    virtual void setIntegerValueForSortKey(qint64 value, const QString& key);
    virtual bool canMoveToContainer(const TDOObject* container, const QString& containerEntityName) const;
    virtual void moveToContainer(TDOObject* container, const QString& containerEntityName);

protected:
    explicit TDOObject(const TDOEntity* entity);
    // Subclasses answer their derived keys here (invalid = not a derived key of theirs).
    virtual QVariant derivedValueForKey(const QString& key) const;
    virtual bool isDerivedKey(const QString& key) const;
    // After any stored value changed (also while loading): subclasses may keep
    // typed copies of the values their hot paths read. A loader may call it on
    // a worker thread: it must touch nothing but this object.
    virtual void storedValueDidChange(int index, const QVariant& value);

private:
    friend class TDOEditingContext;
    // The reference of this entity that names a container of `entityName` (-1 = none).
    int containerAttribute(const QString& entityName) const;
    enum : uint8_t { InsertedFlag = 1, DeletedFlag = 2, InvalidatedFlag = 4, RegisteredFlag = 8, UnloadedFlag = 16 };

    struct Slot {
        int16_t index;
        QVariant value;
    };
    struct InverseList {
        int16_t slot;
        std::vector<TDOObject*> objects;
    };

    // Raw storage change; no tracking. Keeps inverse lists in step.
    void setPrimitiveValue(int index, const QVariant& value);
    void addInverse(int slot, TDOObject* source);
    void removeInverse(int slot, TDOObject* source);
    std::vector<TDOObject*>* inverseListForSlot(int slot, bool create);

    const TDOEntity* entity_;
    TDOEditingContext* context_ = nullptr;
    QString identifier_;
    std::vector<Slot> slots_;
    std::vector<InverseList> inverses_;
    QSet<QString> changedKeys_;
    uint32_t registeredIndex_ = 0; // in its entity's list of registered objects
    uint8_t flags_ = 0;

protected:
    // A byte a subclass may keep state of its own in (beside the flags, in
    // what would be padding: no object grows for it).
    mutable uint8_t subclassBits_ = 0;
};

Q_DECLARE_METATYPE(TDOObject*)
