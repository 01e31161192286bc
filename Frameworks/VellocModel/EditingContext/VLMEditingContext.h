#pragma once
// The model's editing context: typed lookups, creation helpers, values of the
// database, loading, and the change hooks that tell the derived values
// (VLMDerivedValues, owned here) what each change can affect.

#include "VellocModel/TesselDataObjects/TDOEditingContext.h"
#include "VellocModel/VLMErrors.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Objects/VLMObject.h"

#include <QHash>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

class VLMTask;
class VLMProjectInfo;
class VLMFolder;
class VLMContext;
class VLMTaskToTag;
class VLMSettingWrapper;
class VLMPerspective;
class VLMSetting;
class VLMAlarm;
class VLMAttachment;
class VLMDerivedValues;

// Posted (object: the editing context) when views that keep completed or
// dropped items visible for a while should filter them out now.
inline const QString VLMEditingContextDelayedFilteringRequestNotification =
    QStringLiteral("VLMEditingContextDelayedFilteringRequestNotification");

// The entity whose objects are of class T; empty for a class several entities share.
template <typename T>
const QString& VLMEntityNameForClass()
{
    static const QString none;
    if constexpr (std::is_same_v<T, VLMTask>) return VLMTaskEntityName;
    else if constexpr (std::is_same_v<T, VLMProjectInfo>) return VLMProjectInfoEntityName;
    else if constexpr (std::is_same_v<T, VLMFolder>) return VLMFolderEntityName;
    else if constexpr (std::is_same_v<T, VLMContext>) return VLMContextEntityName;
    else if constexpr (std::is_same_v<T, VLMTaskToTag>) return VLMTaskToTagEntityName;
    else if constexpr (std::is_same_v<T, VLMPerspective>) return VLMPerspectiveEntityName;
    else if constexpr (std::is_same_v<T, VLMSetting>) return VLMSettingEntityName;
    else if constexpr (std::is_same_v<T, VLMAlarm>) return VLMAlarmEntityName;
    else if constexpr (std::is_same_v<T, VLMAttachment>) return VLMAttachmentEntityName;
    else return none;
}

using VLMEditingContextObjectValueChangeHandler = TDOObjectValueChangeHandler;


class VLMEditingContext : public TDOEditingContext {
public:
    VLMEditingContext();
    ~VLMEditingContext() override;

    // ---- lookups (the primary key is the persistent identifier) ----
    VLMTask* taskWithPrimaryKey(const QString& key) const;
    VLMProjectInfo* projectWithPrimaryKey(const QString& key) const;
    VLMFolder* folderWithPrimaryKey(const QString& key) const;
    VLMContext* tagWithPrimaryKey(const QString& key) const;
    // Fails with TDOErrorDomain TDOErrorMissingObject when nothing has that identifier.
    TDOObject* lookupObjectWithPersistentIdentifier(const QString& identifier, const QString& entityName,
                                                    platform::Error* outError = nullptr) const;
    // Several at once, in order. When any is missing the answer is empty and the
    // error TDOErrorMissingMultipleObjects, with each lookup's error (a
    // platform::Error) listed under TDODetailedErrorsKey.
    std::vector<TDOObject*> lookupObjectsWithPersistentIdentifiers(const QStringList& identifiers, const QString& entityName,
                                                                   platform::Error* outError = nullptr) const;

    // The object of class T with the primary key, in the entity named (none: the
    // class's own entity; for a class several entities share, the first entity
    // of the model holding such an object). Fails with TDOErrorDomain
    // TDOErrorMissingObject (causedByMissingObject) when there is none, or when
    // the object there is not a T.
    template <typename T>
    T* fetchObject(const QString& primaryKey, const QString& entityName = {}, platform::Error* outError = nullptr) const
    {
        const QString& entity = entityName.isEmpty() ? VLMEntityNameForClass<T>() : entityName;
        if (!entity.isEmpty()) {
            if (TDOObject* o = lookupObjectWithPersistentIdentifier(primaryKey, entity, outError)) {
                if (T* typed = dynamic_cast<T*>(o))
                    return typed;
                platform::setError(outError, missingObjectError(entity, primaryKey));
            }
            return nullptr;
        }
        for (const auto& e : model()->entities())
            if (T* typed = dynamic_cast<T*>(objectWithPersistentIdentifier(e->name(), primaryKey)))
                return typed;
        platform::setError(outError, missingObjectError(QStringLiteral("object"), primaryKey));
        return nullptr;
    }
    // One object of the entity by primary key, with the same error as above.
    TDOObject* objectWithPrimaryKey(const QString& entityName, const QString& primaryKey, platform::Error* outError = nullptr) const
    {
        return lookupObjectWithPersistentIdentifier(primaryKey, entityName, outError);
    }
    static platform::Error missingObjectError(const QString& entityName, const QString& identifier);

    std::vector<VLMTask*> inboxTasks() const;          // top-level inbox actions, rank order
    std::vector<VLMFolder*> topLevelFolders() const;
    std::vector<VLMProjectInfo*> topLevelProjects() const;
    std::vector<VLMContext*> topLevelTags() const;
    // A rank after every child of the container (top level when none).
    qint64 rankAfterLastChild(const TDOObject* container, const QString& entityName) const;

    // ---- derived values (see VLMDerivedValues) ----
    // Recomputes what changed since the last call; cheap when nothing did.
    void updateSummaries();
    // Recomputes the values that depend on the time (blocked by a future
    // defer date, due soon, overdue) for every object whose boundary has passed.
    void noteTimeChanged();
    // The next moment a derived value changes by the passing of time (invalid = none).
    QDateTime nextTimeBoundary() const;
    // Off for contexts used away from the GUI thread: time is then brought up to
    // date only by calling noteTimeChanged().
    void setSchedulesTimeBoundaries(bool on);
    qint64 dueSoonInterval() const;   // seconds
    int dueSoonGranularity() const;   // 1 = whole days
    // Counts for the tests and benchmarks: how many actions the last update recomputed.
    size_t lastRecomputedTaskCount() const;

    VLMSettingWrapper* settingWrapper() const { return settingWrapper_.get(); }

    // ---- values of the database kept on the context ----
    // The forecast tag: a database setting (synced, undoable like any edit),
    // none when unset or when that tag is gone (deleted, or never arrived).
    VLMContext* blessedTag() const;
    void setBlessedTag(VLMContext* tag);
    // How urgently the last save should reach other devices: 1 when it changed
    // actions, projects, folders, tags or their attachments and alarms; 0 when
    // it changed only settings and perspectives, or before any save.
    int syncPriorityForLastSaveOperation() const { return syncPriorityForLastSaveOperation_; }
    // Asks views that keep completed items visible for a while to hide them now
    // (posts VLMEditingContextDelayedFilteringRequestNotification).
    void postDelayedFilteringRequest();
    // A read of an object whose stored data could not be loaded. Every object
    // is loaded whole when the database opens, so nothing in the model raises
    // this today; the application may install a handler (answer: handled).
    virtual bool handleFaultFulfillmentError(const platform::Error& error);
    void setFaultFulfillmentErrorHandler(std::function<bool(const platform::Error&)> handler)
    {
        faultFulfillmentErrorHandler_ = std::move(handler);
    }

    // Objects other parts of the model hang on the context (one per key: the
    // markers, the store's back reference, ...). They go with the context,
    // before its objects, in the reverse order of their setting.
    std::shared_ptr<void> extension(const QString& key) const;
    void setExtension(const QString& key, std::shared_ptr<void> object); // none removes it
    template <typename T>
    T* extensionAs(const QString& key) const { return static_cast<T*>(extension(key).get()); }

    // While loading, values are applied without dates being touched or changes announced.
    void beginLoading();
    void endLoading();
    bool isLoading() const { return loading_; }
    // What validateStoredValue allows, for values read from transactions.
    bool validateLoadedValue(const TDOObject* object, int index, const QVariant& value) const
    {
        return validateStoredValue(object, index, value);
    }

protected:
    void objectWillBeInserted(TDOObject* object) override;
    void changesWillBeMarkedSaved(const std::vector<TDOObject*>& saved) override;
    void objectWillChangeStoredValue(TDOObject* object, int index, const QVariant& newValue) override;
    void objectDidChangeStoredValue(TDOObject* object, int index, const QVariant& oldValue) override;
    void objectWasInserted(TDOObject* object) override;
    void objectWillBeRemoved(TDOObject* object) override;
    void objectWasRemoved(TDOObject* object) override;
    void willProcessPendingChanges() override;
    void markInsertedObject(TDOObject* object);
    bool validateStoredValue(const TDOObject* object, int index, const QVariant& value) const override;

private:
    friend class VLMTask;
    friend class VLMDerivedValues;
    friend class VLMObjectChanges;
    friend struct VLMSnapshotSummaries;

    void childrenWillChange(TDOObject* container);
    void childrenDidChange(TDOObject* container);

    bool loading_ = false;
    // The derived values came with the loaded snapshot and nothing changed
    // since: endLoading() then recomputes only what the passing time touched.
    bool summariesRestored_ = false;
    std::vector<TDOObject*> insertedWhileLoading_;
    // The highest rank of a top-level inbox action, found once and then kept
    // up by the change hooks; it may stay above a removed item's rank, which
    // only leaves a gap. Unknown again after a load.
    mutable std::optional<qint64> lastInboxRank_;
    void noteInboxRank(VLMTask* task);
    std::unique_ptr<VLMDerivedValues> derivedValues_;
    std::unique_ptr<VLMSettingWrapper> settingWrapper_;
    int syncPriorityForLastSaveOperation_ = 0;
    std::function<bool(const platform::Error&)> faultFulfillmentErrorHandler_;
    void noteBlessedTagPresence(TDOObject* tag, bool will);

    // Keys of another object that follow from this one: an attachment's
    // owner's attachments, an alarm's action's alarms, a project
    // information's action, a tag link's action's tags.
    enum class Membership { Joins, Leaves, Changes };
    void announceRelatedKeys(TDOObject* object, TDOObject* owner, Membership how, bool will);
    // The reference to the object the keys above belong to (-1: none).
    static int relatedOwnerIndex(const TDOObject* object);
    // Whether a change of the value at `index` changes the related keys of the object's owner.
    static bool changesRelatedKeys(const TDOObject* object, int index);
    // Values of those keys before the change, for the value-change handlers.
    QHash<QPair<TDOObject*, QString>, QVariant> relatedOldValues_;
    // The note's derived keys for the value-change handlers and the
    // objects-did-change notification; one announcement per open note change.
    void noteNoteKeysChange(TDOObject* object, const QVariant& oldElement, const QVariant& oldData);
    struct OpenNoteChange {
        int depth = 0;
        QVariant oldElement, oldData;
    };
    QHash<TDOObject*, OpenNoteChange> openNoteChanges_;

public:
    // Brackets a change of a named object's note made of several stored
    // values: the handlers hear the note's derived keys once, at the end.
    // Undo and redo of the step are bracketed the same way.
    void beginNoteChange(TDOObject* object);
    void endNoteChange(TDOObject* object);

private:
    std::vector<std::pair<QString, std::shared_ptr<void>>> extensions_;
};

// What an object's change hooks (VLMObject::didChangeStoredValue, ...) may do
// with the editing context that follows them.
class VLMObjectChanges {
public:
    VLMDerivedValues& derivedValues() const { return *context_.derivedValues_; }
    // While loading, containers' children and settings are not announced.
    bool isLoading() const { return context_.loading_; }
    void childrenWillChange(TDOObject* container) const { context_.childrenWillChange(container); }
    void childrenDidChange(TDOObject* container) const { context_.childrenDidChange(container); }
    // An action's, folder's or tag's move (the attribute at `parentIndex`) or
    // reorder changes the children of its old and new containers.
    void treeObjectWillChange(TDOObject* object, TDOObject* parent, int parentIndex, int index,
                              const QVariant& newValue) const;
    // The last rank of the top-level inbox actions: raised by the action, or unknown again.
    void noteInboxRank(VLMTask* task) const { context_.noteInboxRank(task); }
    void forgetInboxRank() const { context_.lastInboxRank_.reset(); }
    VLMSettingWrapper& settingWrapper() const { return *context_.settingWrapper_; }
    // The forecast tag is gone while its tag is, and comes back with it.
    void noteBlessedTagPresence(TDOObject* tag, bool will) const { context_.noteBlessedTagPresence(tag, will); }

private:
    friend class VLMEditingContext;
    explicit VLMObjectChanges(VLMEditingContext& context) : context_(context) {}
    VLMEditingContext& context_;
};
