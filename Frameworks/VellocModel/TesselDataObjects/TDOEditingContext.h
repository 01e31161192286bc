#pragma once
// The editing context: owns the objects of one database, tracks every change
// for the next save and for observers, and registers the inverse of each
// change with its undo manager.

#include "Platform/Error.h"
#include "VellocModel/TesselDataObjects/TDOEntity.h"
#include "VellocModel/TesselDataObjects/TDOFetchRequest.h"
#include "VellocModel/TesselDataObjects/TDOIdentifierTable.h"
#include "VellocModel/TesselDataObjects/TDONotifications.h"
#include "VellocModel/TesselDataObjects/TDOObject.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace platform {
class UndoManager;
}

// Hears every change of every object of the context, stored or derived, with
// the old and new values, as the change happens.
class TDOObjectValueChangeHandler {
public:
    virtual ~TDOObjectValueChangeHandler() = default;
    virtual void noteObject(TDOObject* object, const QString& changedValueForKey, const QVariant& fromValue,
                            const QVariant& toValue) = 0;
};

// One object's unsaved change, as the store writes it.
struct TDOUnsavedChange {
    enum class Kind { Insert, Update, Delete };
    Kind kind = Kind::Update;
    TDOObject* object = nullptr;
    std::vector<int> attributes; // Update: the changed ones; Insert: every stored one
};

// A fresh 11-character identifier (URL- and file-name-safe).
QString TDOCreateIdentifier();

// Whether a lookup failed because the object does not exist (also when the
// failure is listed under TDODetailedErrorsKey or is an underlying error).
bool TDOErrorCausedByMissingObject(const platform::Error& error);

// The form in which validation errors are shown: a validation error (the
// platform's domain, codes 1024 to 2047) that lists several errors under
// TDODetailedErrorsKey gets a description counting them and listing the first
// three (all when there are fewer than four); anything else comes back unchanged.
platform::Error TDOErrorSummarizingValidationErrors(const platform::Error& error);

class TDOEditingContext {
public:
    explicit TDOEditingContext(const TDOModel* model);
    virtual ~TDOEditingContext();
    TDOEditingContext(const TDOEditingContext&) = delete;
    TDOEditingContext& operator=(const TDOEditingContext&) = delete;

    const TDOModel* model() const { return model_; }
    // The checks of TDOObject::validateForInsert/validateForUpdate.
    bool validateObject(const TDOObject* object, platform::Error* outError) const;
    const TDOEntity* entityForName(const QString& name) const { return model_->entityNamed(name); }

    // ---- undo ----
    // The document hands the context its undo manager; none = changes are not undoable.
    void setUndoManager(platform::UndoManager* undoManager);
    platform::UndoManager* undoManager() const { return undoManager_; }
    // Forgets every undo and redo step of the undo manager (after changes that
    // must not be undone, such as a replaced database's).
    void removeAllActionsFromUndoManager();

    // ---- insertion and deletion ----
    // A new object of the entity, inserted at once; an empty identifier makes a fresh one.
    TDOObject* insertNewObjectForEntityForName(const QString& entityName, const QString& identifier = {},
                                               platform::Error* outError = nullptr);
    // Takes ownership of an object made with its entity and not yet in any context.
    bool insertObject(TDOObject* object, platform::Error* outError = nullptr);
    // Deletes the object and everything its relationships cascade to.
    bool deleteObject(TDOObject* object, platform::Error* outError = nullptr);
    bool deleteObjects(const std::vector<TDOObject*>& objects, platform::Error* outError = nullptr);

    // ---- lookups ----
    TDOObject* objectWithPersistentIdentifier(const QString& entityName, const QString& identifier) const;
    // The same by the entity itself (of this context's model), sparing a loader the search by name.
    TDOObject* objectWithPersistentIdentifier(const TDOEntity* entity, const QString& identifier) const;
    // Live (registered, not deleted) objects of the entity, in the order they
    // were registered (a removal moves the last one into its place; a load
    // registers in the order its file lists them, so walking them walks memory
    // about front to back).
    std::vector<TDOObject*> registeredObjects(const QString& entityName) const;
    size_t registeredObjectCount(const QString& entityName) const;
    // The live objects of the request's entity its predicate accepts, in its
    // order (evaluated in memory over the registered objects). An unknown
    // entity fails with TDOErrorDomain TDOErrorUnknownKey.
    std::vector<TDOObject*> executeFetchRequest(const TDOFetchRequest& request, platform::Error* outError = nullptr) const;

    // ---- changes ----
    // True exactly while the objects differ from what was last saved.
    bool hasChanges() const { return !unsaved_.isEmpty(); }
    // Brings derived values up to date and posts the changes since the last
    // call as one objects-did-change notification. Answers whether changes made
    // by its observers remain for the next call.
    bool processPendingChanges();
    bool hasPendingChanges() const;
    // How many objects-did-change notifications the context has posted: what
    // keeps state from them tells by it whether it heard the latest one yet.
    quint64 processedChangeCount() const { return processedChanges_; }
    // When on (the default), a change schedules processPendingChanges for the
    // next turn of the event loop.
    void setAutomaticallyProcessesPendingChanges(bool on) { automaticProcessing_ = on; }

    void addObjectValueChangeHandler(TDOObjectValueChangeHandler* handler);
    void removeObjectValueChangeHandler(TDOObjectValueChangeHandler* handler);
    // Whether any handler listens (old and new values need reading only then).
    bool hasObjectValueChangeHandlers() const { return !handlers_.empty(); }

    // The clock every dated change and derived value reads (settable for tests).
    QDateTime now() const;
    void setClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }

    // Invalidates every object and empties the context (objects stay allocated
    // until the context goes, so stale pointers read as invalidated).
    void reset();

    // ---- for the data store ----
    std::vector<TDOUnsavedChange> unsavedChanges() const;
    // After a successful save: the current state becomes the committed one.
    void noteChangesSaved();
    // Builds the saved state without tracking, undo or notifications.
    TDOObject* loadObject(const TDOEntity* entity, const QString& identifier);
    void loadValue(TDOObject* object, int index, const QVariant& value);
    // Unregisters a loaded object; it stays allocated (deleted) until
    // releaseUnloadedObjects(), so nothing computed during the load dangles.
    void unloadObject(TDOObject* object);
    void releaseUnloadedObjects();
    // Faster forms for a decoder filling fresh objects: nullptr when the
    // identifier is taken; values in ascending attribute order (false otherwise),
    // with only the object's own change hook.
    TDOObject* loadNewObject(const TDOEntity* entity, const QString& identifier);
    // Without `addInverse` a reference's inverse list is left for
    // addLoadedInverse: objects may then be filled on several threads, each
    // touching only its own objects.
    bool appendLoadedValue(TDOObject* object, int index, QVariant&& value, bool addInverse = true);
    static void addLoadedInverse(TDOObject* object, int index);
    // For a decoder making objects on several threads: a fresh object of the
    // entity with the identifier, neither owned nor registered yet (it touches
    // nothing the context shares, so any thread may call it). Every object made
    // must then be handed to adoptLoadedObjects, which owns them in order, and
    // to registerLoadedObjects, which registers those of one entity (whose
    // table reserveObjects made): false when an identifier is taken (the
    // context is then to be discarded). The tables of different entities may
    // be filled on different threads at once, also while other threads fill
    // the objects' values.
    TDOObject* makeLoadedObject(const TDOEntity* entity, QString identifier) const;
    void adoptLoadedObjects(const std::vector<TDOObject*>& objects);
    bool registerLoadedObjects(const TDOEntity* entity, const std::vector<TDOObject*>& objects);
    // The inverse list `slot` of `destination` (see TDOEntity::inverseSlot)
    // takes `source`; as addLoadedInverse, without reading the source.
    static void addLoadedInverse(TDOObject* destination, int slot, TDOObject* source) { destination->addInverse(slot, source); }
    // Room for `count` more objects of the entity, and for `values` values of one object.
    void reserveObjects(const TDOEntity* entity, size_t count);
    static void reserveValues(TDOObject* object, size_t values) { object->slots_.reserve(values); }

    // Converts and checks a value for an attribute (an invalid QVariant = nil).
    static bool coerceValue(const TDOAttribute& attribute, const QVariant& value, QVariant* out);

protected:
    // Before an object is inserted (or brought back by undo), with its values set.
    virtual void objectWillBeInserted(TDOObject* object);
    // In noteChangesSaved: the objects whose changes were just saved.
    virtual void changesWillBeMarkedSaved(const std::vector<TDOObject*>& saved);
    // Hooks for the model layer, called after the change was made.
    virtual void objectDidChangeStoredValue(TDOObject* object, int index, const QVariant& oldValue);
    virtual void objectWasInserted(TDOObject* object);
    virtual void objectWillBeRemoved(TDOObject* object);
    virtual void objectWasRemoved(TDOObject* object);
    // Before the pending changes are posted: derived values are brought up to date here.
    virtual void willProcessPendingChanges();
    // Refuses values the model does not allow (an unsafe file name...).
    virtual bool validateStoredValue(const TDOObject* object, int index, const QVariant& value) const;
    // Before a stored value changes (observers of dependent keys hear "will change" here).
    virtual void objectWillChangeStoredValue(TDOObject* object, int index, const QVariant& newValue);
    // Extra objects a deletion takes with it, beyond the cascading references.
    virtual void addObjectsCascadedByDeleting(TDOObject* object, std::vector<TDOObject*>& out) const;

    // For derived keys: records the change for observers and handlers. The
    // caller brackets the change with will/didChangeValueForKey itself.
    void noteDerivedValueChange(TDOObject* object, const QString& key, const QVariant& oldValue,
                                const QVariant& newValue);
    void registerUndo(std::function<void()> action);
    void scheduleProcessing();

    friend class TDOObject;
    // Tracked change of a stored attribute; false when refused.
    bool changeValue(TDOObject* object, int index, const QVariant& value);

private:
    struct Unsaved {
        quint64 sequence = 0;
        bool insertedSinceSave = false;
        bool deleted = false;
        QHash<int, QVariant> committed; // first value of each attribute changed since the save
    };

    void registerObject(TDOObject* object);
    void unregisterObject(TDOObject* object);
    void reinsertObject(TDOObject* object);
    void removeDeletedObject(TDOObject* object);
    void notePendingUpdate(TDOObject* object, const QString& key);
    void notifyHandlers(TDOObject* object, const QString& key, const QVariant& oldValue, const QVariant& newValue);
    Unsaved& unsavedEntry(TDOObject* object);

    const TDOModel* model_;
    platform::UndoManager* undoManager_ = nullptr;
    std::vector<std::unique_ptr<TDOObject>> owned_;
    size_t unloadedCount_ = 0; // owned objects unloadObject took out, freed by releaseUnloadedObjects
    struct Registered {
        TDOIdentifierTable byIdentifier;
        std::vector<TDOObject*> inOrder; // each object knows its place (registeredIndex_)
    };
    QHash<const TDOEntity*, Registered> registry_;
    QHash<TDOObject*, Unsaved> unsaved_;
    quint64 unsavedSequence_ = 0;
    TDOObjectSet pendingInserted_;
    TDOObjectSet pendingUpdated_;
    TDOObjectSet pendingDeleted_;
    std::vector<TDOObjectValueChangeHandler*> handlers_;
    std::function<QDateTime()> clock_;
    bool automaticProcessing_ = true;
    bool queuedProcessing_ = false;
    bool processing_ = false;
    quint64 processedChanges_ = 0;
};
