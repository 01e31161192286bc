/*
 * Holds a graph of objects in memory and records changes to it in several places at once: the
 * registry finds objects by entity and identifier, unsaved_ holds what a store has to write, the
 * pending sets what the next change notification has to report, and the undo manager how to go
 * back. Edits enter through insertObject, deleteObjects and changeValue, which update these and
 * queue processPendingChanges. Stores enter through the load methods, which skip undo, unsaved and
 * pending records. Deleted objects stay in owned_, because undo actions hold plain pointers to
 * them.
 */
#include "VellocModel/TesselDataObjects/TDOEditingContext.h"

#include "Platform/NotificationCenter.h"
#include "Platform/RunLoop.h"
#include "Platform/UndoManager.h"

#include "TesselFoundation/VLXMLIdentifier.h"
#include "VellocModel/TesselDataObjects/TDOTr.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTimeZone>
#include <algorithm>

// The threshold is info, so the timing lines of executeFetchRequest, logged at debug level, stay
// silent until the category is turned up.
Q_LOGGING_CATEGORY(lcFetchRequest, "velloc.model.fetch", QtInfoMsg)

TDOObjectSet TDOObjectSetFromUserInfo(const QVariantMap& userInfo, const QString& key)
{
    return userInfo.value(key).value<TDOObjectSet>();
}

QString TDOCreateIdentifier()
{
    return VLXMLCreateID();
}

namespace {
// queueOnce and cancelQueued must use the same key, otherwise the destructor would leave a queued
// call holding a dead context.
const QString processKey = QStringLiteral("TDOEditingContext.processPendingChanges");

// Two unset values are equal, a set and an unset one are not. The types must match as well,
// because QVariant's own comparison converts numbers: an int 5 and a qint64 5 would count as the
// same.
bool sameValue(const QVariant& a, const QVariant& b)
{
    if (!a.isValid() || !b.isValid())
        return a.isValid() == b.isValid();
    return a.metaType() == b.metaType() && a == b;
}

bool isLive(const TDOObject* object)
{
    return object && !object->hasBeenDeletedOrInvalidated();
}
} // namespace

TDOEditingContext::TDOEditingContext(const TDOModel* model) : model_(model) {}

TDOEditingContext::~TDOEditingContext()
{
    // Only a context that queued work touches the run loop (read-only stores live on other threads).
    if (queuedProcessing_)
        platform::RunLoop::cancelQueued(this, processKey);
    if (undoManager_)
        undoManager_->removeAllActionsWithTarget(this);
    // Objects may observe each other; drop every observer link before freeing.
    for (auto& object : owned_)
        object->flags_ |= TDOObject::InvalidatedFlag;
}

void TDOEditingContext::removeAllActionsFromUndoManager()
{
    if (undoManager_)
        undoManager_->removeAllActions();
}

// Searches the error tree depth first: the error's own mark, then its detailed errors, then the
// underlying one. One marked error at any depth is enough.
bool TDOErrorCausedByMissingObject(const platform::Error& error)
{
    if (error.isNull())
        return false;
    if (error.userInfoValue(TDOCausedByMissingObjectKey).toBool())
        return true;
    for (const QVariant& v : error.userInfoValue(TDODetailedErrorsKey).toList())
        if (v.canConvert<platform::Error>() && TDOErrorCausedByMissingObject(v.value<platform::Error>()))
            return true;
    const std::optional<platform::Error> underlying = error.underlyingError();
    return underlying && TDOErrorCausedByMissingObject(*underlying);
}

platform::Error TDOErrorSummarizingValidationErrors(const platform::Error& error)
{
    // Errors of another domain, with codes outside 1024 to 2047 or without a list of details come
    // back unchanged. Otherwise only the description is replaced; the list stays in the error, so
    // TDOErrorCausedByMissingObject can still search it.
    if (error.domain() != platform::CocoaErrorDomain || error.code() < 1024 || error.code() > 2047)
        return error;
    const QVariant listed = error.userInfoValue(TDODetailedErrorsKey);
    if (!listed.isValid())
        return error;
    QList<platform::Error> errors;
    for (const QVariant& v : listed.toList())
        if (v.canConvert<platform::Error>())
            errors << v.value<platform::Error>();
    QString text = TDOTr::tr("%1 validation errors have occurred").arg(errors.size());
    // Three errors are all listed after a colon; with four, the text counts 4 but only the first
    // three descriptions follow.
    const bool firstThree = errors.size() >= 4;
    text += firstThree ? TDOTr::tr(".\nThe first three are:\n") : QStringLiteral(":\n");
    for (qsizetype i = 0; i < errors.size() && (!firstThree || i < 3); ++i)
        text += errors[i].localizedDescription() + QLatin1Char('\n');
    QVariantMap info = error.userInfo();
    info.insert(platform::LocalizedDescriptionKey, text);
    return platform::Error(error.domain(), error.code(), info);
}

void TDOEditingContext::setUndoManager(platform::UndoManager* undoManager)
{
    if (undoManager_ && undoManager_ != undoManager)
        undoManager_->removeAllActionsWithTarget(this);
    undoManager_ = undoManager;
}

QDateTime TDOEditingContext::now() const
{
    return clock_ ? clock_() : QDateTime::currentDateTimeUtc();
}

// Turns a value into the form the attribute stores, or returns false and leaves out untouched.
// Unset and null values become an invalid QVariant and pass for every type; whether the attribute
// is mandatory is checked in validateObject, not here.
bool TDOEditingContext::coerceValue(const TDOAttribute& attribute, const QVariant& value, QVariant* out)
{
    if (!value.isValid() || value.isNull()) {
        // A null QString is a value for strings ("" and nil differ only by nullness).
        if (attribute.type == TDOAttributeType::String && value.metaType() == QMetaType::fromType<QString>()) {
            *out = QVariant();
            return true;
        }
        *out = QVariant();
        return true;
    }
    const int type = value.metaType().id();
    switch (attribute.type) {
    case TDOAttributeType::String:
        if (type != QMetaType::QString)
            return false;
        *out = value;
        return true;
    case TDOAttributeType::Boolean:
        if (type == QMetaType::Bool) {
            *out = value;
            return true;
        }
        if (type == QMetaType::Int || type == QMetaType::LongLong) {
            *out = value.toLongLong() != 0;
            return true;
        }
        return false;
    case TDOAttributeType::Integer:
        if (type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::UInt || type == QMetaType::Bool) {
            *out = QVariant::fromValue<qint64>(value.toLongLong());
            return true;
        }
        if (type == QMetaType::Double) {
            const double d = value.toDouble();
            // Only whole numbers survive the round trip through qint64: 3.0 becomes 3, while 3.5
            // is cut to 3, differs and is refused.
            if (d != static_cast<double>(static_cast<qint64>(d)))
                return false;
            *out = QVariant::fromValue<qint64>(static_cast<qint64>(d));
            return true;
        }
        return false;
    case TDOAttributeType::Double:
        if (type == QMetaType::Double || type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::Float) {
            *out = value.toDouble();
            return true;
        }
        return false;
    case TDOAttributeType::Date: {
        if (type != QMetaType::QDateTime)
            return false;
        // The year is taken in UTC: 23:30 on the last day of 9999, one hour behind UTC, is already
        // year 10000 and is refused.
        const QDateTime d = value.toDateTime();
        // Transactions write years 1 to 9999; anything else could not be read back.
        if (!d.isValid() || d.toUTC().date().year() < 1 || d.toUTC().date().year() > 9999)
            return false;
        // Stored to the millisecond in UTC, the precision transactions keep.
        *out = QDateTime::fromMSecsSinceEpoch(d.toMSecsSinceEpoch(), Qt::UTC);
        return true;
    }
    case TDOAttributeType::Reference: {
        TDOObject* object = TDOObject::objectFromVariant(value);
        if (!object)
            return false;
        if (!attribute.destinationEntity.isEmpty() && object->entityName() != attribute.destinationEntity)
            return false;
        *out = TDOObject::referenceVariant(object);
        return true;
    }
    case TDOAttributeType::PropertyList:
        *out = value;
        return true;
    }
    return false;
}

// ---- insertion, deletion ----

TDOObject* TDOEditingContext::insertNewObjectForEntityForName(const QString& entityName, const QString& identifier,
                                                              platform::Error* outError)
{
    const TDOEntity* entity = model_->entityNamed(entityName);
    if (!entity) {
        platform::setError(outError, platform::Error::make(TDOErrorDomain, TDOErrorUnknownKey,
                                                           TDOTr::tr("There is no entity named “%1”.").arg(entityName)));
        return nullptr;
    }
    TDOObject* object = entity->newObject();
    object->identifier_ = identifier;
    if (!insertObject(object, outError))
        return nullptr;
    return object;
}

// Takes ownership at once: a refused object is freed by holder on return, so the caller must not
// use it after a false result. An empty identifier is replaced by a new one; a given one must be
// unused within its entity, while another entity may use the same. Registry, unsaved and pending
// records are up to date before objectWasInserted runs.
bool TDOEditingContext::insertObject(TDOObject* object, platform::Error* outError)
{
    std::unique_ptr<TDOObject> holder(object);
    if (object->identifier_.isEmpty())
        object->identifier_ = TDOCreateIdentifier();
    if (const auto table = registry_.constFind(object->entity_);
        table != registry_.constEnd() && table->byIdentifier.contains(object->identifier_)) {
        return platform::setError(outError, platform::Error::make(TDOErrorDomain, TDOErrorDuplicateIdentifier,
                                                                  TDOTr::tr("An object with the identifier “%1” already exists.")
                                                                      .arg(object->identifier_)));
    }
    object->context_ = this;
    owned_.push_back(std::move(holder));
    object->flags_ = TDOObject::InsertedFlag;
    objectWillBeInserted(object);
    registerObject(object);
    Unsaved& entry = unsavedEntry(object);
    // A new object is saved whole, so changeValue keeps no old values for it.
    entry.insertedSinceSave = true;
    pendingInserted_.insert(object);
    // The plain pointer stays good because deletion leaves the object in owned_. deleteObject in
    // turn registers the reinsertion.
    registerUndo([this, object] { deleteObject(object); });
    objectWasInserted(object);
    scheduleProcessing();
    return true;
}

// Also serves objects that come back after a deletion with their slots still filled: the links
// from their destinations back to them are made again here.
void TDOEditingContext::registerObject(TDOObject* object)
{
    Registered& registered = registry_[object->entity_];
    registered.byIdentifier.assign(object);
    const size_t index = object->registeredIndex_;
    // After a removal registeredIndex_ is stale and may point past the end or at another object;
    // the test catches both, and the object is appended at the end.
    if (index >= registered.inOrder.size() || registered.inOrder[index] != object) {
        object->registeredIndex_ = static_cast<uint32_t>(registered.inOrder.size());
        registered.inOrder.push_back(object);
    }
    object->flags_ |= TDOObject::RegisteredFlag;
    object->flags_ &= ~TDOObject::DeletedFlag;
    for (const TDOObject::Slot& slot : object->slots_) {
        const TDOAttribute& a = object->entity_->attribute(slot.index);
        if (a.type != TDOAttributeType::Reference)
            continue;
        if (TDOObject* dest = TDOObject::objectFromVariant(slot.value))
            dest->addInverse(dest->entity_->inverseSlot(object->entity_, slot.index), object);
    }
}

// The slots stay filled and only the links back from their destinations go, so registerObject can
// rebuild those on undo.
void TDOEditingContext::unregisterObject(TDOObject* object)
{
    for (const TDOObject::Slot& slot : object->slots_) {
        const TDOAttribute& a = object->entity_->attribute(slot.index);
        if (a.type != TDOAttributeType::Reference)
            continue;
        if (TDOObject* dest = TDOObject::objectFromVariant(slot.value))
            dest->removeInverse(dest->entity_->inverseSlot(object->entity_, slot.index), object);
    }
    auto it = registry_.find(object->entity_);
    if (it != registry_.end() && it->byIdentifier.remove(object->identifier_)) {
        // The last one takes its place: removals stay constant-time.
        std::vector<TDOObject*>& inOrder = it->inOrder;
        // With [a, b, c, d], removing b moves d to index 1 and gives [a, d, c], so the order of
        // registration lasts only until a removal. The last object is written over itself and
        // popped.
        const size_t index = object->registeredIndex_;
        if (index < inOrder.size() && inOrder[index] == object) {
            inOrder[index] = inOrder.back();
            inOrder[index]->registeredIndex_ = static_cast<uint32_t>(index);
            inOrder.pop_back();
        }
    }
    object->flags_ |= TDOObject::DeletedFlag;
}

bool TDOEditingContext::deleteObject(TDOObject* object, platform::Error* outError)
{
    return deleteObjects({object}, outError);
}

bool TDOEditingContext::deleteObjects(const std::vector<TDOObject*>& roots, platform::Error* outError)
{
    // All roots are checked before anything changes, so a refusal leaves the context as it was. A
    // null, a foreign and an already deleted object get the same error.
    for (TDOObject* object : roots) {
        if (!object || object->context_ != this || !isLive(object))
            return platform::setError(outError, platform::Error::make(TDOErrorDomain, TDOErrorObjectDeleted,
                                                                      TDOTr::tr("The object was already deleted.")));
    }
    // Everything the deletion takes with it, parents before their contents.
    std::vector<TDOObject*> doomed;
    QSet<TDOObject*> seen;
    auto add = [&](TDOObject* o) {
        if (isLive(o) && !seen.contains(o)) {
            seen.insert(o);
            doomed.push_back(o);
        }
    };
    for (TDOObject* o : roots)
        add(o);
    // doomed is both result and work list: add appends to it while the loop runs, so what a new
    // entry takes along is visited as well. That is why the loop counts an index, as growth would
    // invalidate an iterator. seen ends cycles. A container whose child has a child gives
    // [container, child, grandchild].
    for (size_t i = 0; i < doomed.size(); ++i) {
        TDOObject* o = doomed[i];
        const auto& inverses = o->entity_->inverses();
        for (size_t slot = 0; slot < inverses.size(); ++slot) {
            const TDOAttribute& a = inverses[slot].sourceEntity->attribute(inverses[slot].sourceAttribute);
            if (a.inverseDeleteRule != TDOInverseDeleteRule::Cascade)
                continue;
            for (TDOObject* source : o->inverseObjects(static_cast<int>(slot)))
                add(source);
        }
        for (const TDOAttribute& a : o->entity_->attributes())
            if (a.type == TDOAttributeType::Reference && a.ownsDestination)
                add(o->referenceValue(a.index));
        std::vector<TDOObject*> extra;
        addObjectsCascadedByDeleting(o, extra);
        for (TDOObject* e : extra)
            add(e);
    }

    TDOObjectSet doomedSet(doomed.begin(), doomed.end());
    const QVariantMap info{{TDODeletedObjectsKey, QVariant::fromValue(doomedSet)}};
    // Both notices go out before this call removes anything, so observers can still follow the
    // links of the objects.
    platform::NotificationCenter::defaultCenter().postNotification(TDOEditingContextObjectsPreparingToBeDeletedNotification, this, info);
    platform::NotificationCenter::defaultCenter().postNotification(TDOEditingContextObjectsWillBeDeletedNotification, this, info);

    // Contents go first, so that undo (last in, first out) brings containers back first.
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
        TDOObject* o = *it;
        if (!isLive(o))
            continue; // an observer of the notices above may have deleted it
        // References from survivors are cleared (each one undoable on its own).
        const auto& inverses = o->entity_->inverses();
        for (size_t slot = 0; slot < inverses.size(); ++slot) {
            // Clearing comes before the removal of o, so undo runs the other way round: o is
            // registered again first and then the reference is set back, which changeValue would
            // refuse for a dead destination.
            const std::vector<TDOObject*> sources = o->inverseObjects(static_cast<int>(slot));
            for (TDOObject* source : sources)
                if (!doomedSet.contains(source))
                    changeValue(source, inverses[slot].sourceAttribute, QVariant());
        }
        removeDeletedObject(o);
    }
    return true;
}

void TDOEditingContext::removeDeletedObject(TDOObject* object)
{
    objectWillBeRemoved(object);
    unregisterObject(object);
    auto it = unsaved_.find(object);
    // An object new since the last save leaves nothing to write. One the store knows needs a
    // deletion entry, and old values already noted in that entry stay for a later undo.
    if (it != unsaved_.end() && it->insertedSinceSave) {
        unsaved_.erase(it);
    } else {
        unsavedEntry(object).deleted = true;
    }
    pendingUpdated_.remove(object);
    // Inserted and deleted before the next notification means that observers were not told of it,
    // so neither set mentions it.
    if (!pendingInserted_.remove(object))
        pendingDeleted_.insert(object);
    registerUndo([this, object] { reinsertObject(object); });
    objectWasRemoved(object);
    scheduleProcessing();
}

// Undoes a deletion. An object that is live again, or was invalidated by reset, is left alone.
void TDOEditingContext::reinsertObject(TDOObject* object)
{
    if (isLive(object) || object->isInvalidated())
        return;
    objectWillBeInserted(object);
    registerObject(object);
    auto it = unsaved_.find(object);
    if (it != unsaved_.end() && !it->insertedSinceSave) {
        // Deleted since the last save and back again: only its edits remain to save.
        it->deleted = false;
        // A saved object edited from A to B, deleted and brought back keeps its entry with the old
        // value A and is saved as an update. Without edits nothing is left to save.
        if (it->committed.isEmpty())
            unsaved_.erase(it);
    } else {
        // Either new since the save, or its deletion was saved: it is written anew.
        unsavedEntry(object).insertedSinceSave = true;
        object->flags_ |= TDOObject::InsertedFlag;
    }
    // Gone and back within one pass: observers still know the object, so it is reported as
    // updated.
    if (pendingDeleted_.remove(object))
        pendingUpdated_.insert(object);
    else
        pendingInserted_.insert(object);
    registerUndo([this, object] { deleteObject(object); });
    objectWasInserted(object);
    scheduleProcessing();
}

// sequence is given on first touch and kept on later changes; unsavedChanges sorts by it. The
// reference points into unsaved_ and must not be used after another entry is added or removed.
TDOEditingContext::Unsaved& TDOEditingContext::unsavedEntry(TDOObject* object)
{
    auto it = unsaved_.find(object);
    if (it == unsaved_.end()) {
        it = unsaved_.insert(object, Unsaved{});
        it->sequence = ++unsavedSequence_;
    }
    return *it;
}

// ---- value changes ----

bool TDOEditingContext::changeValue(TDOObject* object, int index, const QVariant& value)
{
    // Undo of a change comes through here too. True also covers the case that nothing had to
    // change. False means a dead or foreign object or destination, a value of the wrong type or a
    // veto by validateStoredValue, and nothing has been recorded then.
    if (!isLive(object) || object->context_ != this)
        return false;
    const TDOAttribute& attribute = object->entity_->attribute(index);
    QVariant coerced;
    if (!coerceValue(attribute, value, &coerced))
        return false;
    if (attribute.type == TDOAttributeType::Reference) {
        TDOObject* dest = TDOObject::objectFromVariant(coerced);
        if (dest && (!isLive(dest) || dest->context_ != this))
            return false;
    }
    const QVariant old = object->storedValue(index);
    // An unset value stands for the default, so clearing an attribute that already has its default
    // records nothing.
    if (sameValue(old, coerced.isValid() ? coerced : attribute.defaultValue))
        return true;
    if (!validateStoredValue(object, index, coerced))
        return false;
    objectWillChangeStoredValue(object, index, coerced);

    object->willChangeValueForKey(attribute.name);
    Unsaved& entry = unsavedEntry(object);
    // committed holds the value as of the last save, so only the first change writes it: going
    // from 5 to 7 to 9 keeps 5.
    if (!entry.insertedSinceSave && !entry.committed.contains(index))
        entry.committed.insert(index, old);
    object->setPrimitiveValue(index, coerced);
    if (!entry.insertedSinceSave) {
        // Back to the saved value: that attribute no longer needs saving.
        auto c = entry.committed.find(index);
        // Going from 9 back to 5 drops the attribute, and with the last one the whole entry, so
        // entry must not be used below this block.
        if (c != entry.committed.end() && sameValue(*c, object->storedValue(index))) {
            entry.committed.erase(c);
            if (entry.committed.isEmpty() && !entry.deleted)
                unsaved_.remove(object);
        }
    }
    registerUndo([this, object, index, old] { changeValue(object, index, old); });
    object->didChangeValueForKey(attribute.name);
    notePendingUpdate(object, attribute.name);
    notifyHandlers(object, attribute.name, old, object->storedValue(index));
    objectDidChangeStoredValue(object, index, old);
    scheduleProcessing();
    return true;
}

// Derived values reach observers and handlers, but they get no undo action and no unsaved entry,
// and no pass is queued for them here.
void TDOEditingContext::noteDerivedValueChange(TDOObject* object, const QString& key, const QVariant& oldValue,
                                               const QVariant& newValue)
{
    notePendingUpdate(object, key);
    notifyHandlers(object, key, oldValue, newValue);
}

// A new object is reported as inserted and not as updated too; its changed keys are collected all
// the same.
void TDOEditingContext::notePendingUpdate(TDOObject* object, const QString& key)
{
    object->changedKeys_.insert(key);
    if (!pendingInserted_.contains(object))
        pendingUpdated_.insert(object);
}

void TDOEditingContext::notifyHandlers(TDOObject* object, const QString& key, const QVariant& oldValue,
                                       const QVariant& newValue)
{
    if (handlers_.empty())
        return;
    const auto handlers = handlers_; // a handler may remove itself
    // A handler may also remove one that comes later in the copy, so membership is asked again
    // before each call.
    for (TDOObjectValueChangeHandler* h : handlers)
        if (std::find(handlers_.begin(), handlers_.end(), h) != handlers_.end())
            h->noteObject(object, key, oldValue, newValue);
}

void TDOEditingContext::addObjectValueChangeHandler(TDOObjectValueChangeHandler* handler)
{
    if (std::find(handlers_.begin(), handlers_.end(), handler) == handlers_.end())
        handlers_.push_back(handler);
}

void TDOEditingContext::removeObjectValueChangeHandler(TDOObjectValueChangeHandler* handler)
{
    handlers_.erase(std::remove(handlers_.begin(), handlers_.end(), handler), handlers_.end());
}

void TDOEditingContext::registerUndo(std::function<void()> action)
{
    if (undoManager_)
        undoManager_->registerUndo(this, std::move(action));
}

void TDOEditingContext::scheduleProcessing()
{
    // Changes made while willProcessPendingChanges runs are picked up by the same pass and need no
    // second one. Without automatic processing, processPendingChanges has to be called directly.
    if (!automaticProcessing_ || processing_)
        return;
    queuedProcessing_ = true;
    platform::RunLoop::queueOnce(this, processKey, [this] { processPendingChanges(); });
}

bool TDOEditingContext::hasPendingChanges() const
{
    return !pendingInserted_.isEmpty() || !pendingUpdated_.isEmpty() || !pendingDeleted_.isEmpty();
}

// Turns the changes since the last pass into one notification. The result tells whether changes
// are waiting afterwards: false when nothing was pending, true when observers of the notification
// made new ones, and true for a nested call from the hook.
bool TDOEditingContext::processPendingChanges()
{
    if (processing_)
        return true;
    processing_ = true;
    // The hook may still change objects; processing_ keeps it from queuing or nesting a pass. It
    // is lowered before the notification, so that changes made by observers do queue the next one.
    willProcessPendingChanges();
    processing_ = false;
    if (!hasPendingChanges())
        return false;
    // Taken out before posting: what observers change goes into fresh sets and is not mixed into
    // the ones being reported.
    TDOObjectSet inserted = std::exchange(pendingInserted_, {});
    TDOObjectSet updated = std::exchange(pendingUpdated_, {});
    TDOObjectSet deleted = std::exchange(pendingDeleted_, {});
    QVariantMap info;
    info.insert(TDOInsertedObjectsKey, QVariant::fromValue(inserted));
    info.insert(TDOUpdatedObjectsKey, QVariant::fromValue(updated));
    info.insert(TDODeletedObjectsKey, QVariant::fromValue(deleted));
    ++processedChanges_;
    platform::NotificationCenter::defaultCenter().postNotification(TDOEditingContextObjectsDidChangeNotification, this, info);
    // changedKeys_ stays filled during the notification. An object changed again by an observer
    // keeps its keys, old ones included, for the next pass.
    for (TDOObject* o : std::as_const(updated))
        if (!pendingUpdated_.contains(o))
            o->changedKeys_.clear();
    for (TDOObject* o : std::as_const(inserted))
        if (!pendingUpdated_.contains(o) && !pendingInserted_.contains(o))
            o->changedKeys_.clear();
    return hasPendingChanges();
}

// ---- lookups ----

TDOObject* TDOEditingContext::objectWithPersistentIdentifier(const QString& entityName, const QString& identifier) const
{
    const TDOEntity* entity = model_->entityNamed(entityName);
    if (!entity)
        return nullptr;
    return objectWithPersistentIdentifier(entity, identifier);
}

TDOObject* TDOEditingContext::objectWithPersistentIdentifier(const TDOEntity* entity, const QString& identifier) const
{
    auto it = registry_.constFind(entity);
    return it == registry_.constEnd() ? nullptr : it->byIdentifier.find(identifier);
}

std::vector<TDOObject*> TDOEditingContext::registeredObjects(const QString& entityName) const
{
    // The result is a copy, so callers may insert and delete while going through it. Its order is
    // that of the table, which removals shuffle.
    std::vector<TDOObject*> out;
    const TDOEntity* entity = model_->entityNamed(entityName);
    auto it = registry_.constFind(entity);
    if (it == registry_.constEnd())
        return out;
    return it->inOrder;
}

size_t TDOEditingContext::registeredObjectCount(const QString& entityName) const
{
    auto it = registry_.constFind(model_->entityNamed(entityName));
    return it == registry_.constEnd() ? 0 : it->inOrder.size();
}

// An unknown entity is an error, a request that matches nothing is not. Both return an empty list,
// so callers have to look at outError to tell them apart. Without sort descriptors the order is
// that of the table.
std::vector<TDOObject*> TDOEditingContext::executeFetchRequest(const TDOFetchRequest& request, platform::Error* outError) const
{
    if (!model_->entityNamed(request.entityName)) {
        platform::setError(outError, platform::Error::make(TDOErrorDomain, TDOErrorUnknownKey,
                                                           TDOTr::tr("There is no entity named “%1”.").arg(request.entityName)));
        return {};
    }
    QElapsedTimer timer;
    timer.start();
    std::vector<TDOObject*> out = registeredObjects(request.entityName);
    if (request.predicate)
        out.erase(std::remove_if(out.begin(), out.end(), [&](TDOObject* o) { return !request.predicate->evaluateWithObject(o); }),
                  out.end());
    if (!request.sortDescriptors.empty())
        TDOSortObjects(out, request.sortDescriptors);
    qCDebug(lcFetchRequest).noquote() << "fetch" << request.entityName << (request.reason.isEmpty() ? QStringLiteral("(no reason)") : request.reason)
                               << "found" << out.size() << "in" << timer.nsecsElapsed() / 1000 << "µs";
    return out;
}

// Empties the context without freeing its objects: they stay in owned_ marked invalid, so a
// pointer kept elsewhere can still be asked whether it is live. The first notice goes out while
// everything is in place, the second when the tables are empty.
void TDOEditingContext::reset()
{
    platform::NotificationCenter::defaultCenter().postNotification(TDOEditingContextWillResetNotification, this);
    if (undoManager_)
        undoManager_->removeAllActionsWithTarget(this);
    for (auto& object : owned_)
        object->flags_ |= TDOObject::InvalidatedFlag;
    registry_.clear();
    unsaved_.clear();
    pendingInserted_.clear();
    pendingUpdated_.clear();
    pendingDeleted_.clear();
    platform::NotificationCenter::defaultCenter().postNotification(TDOEditingContextDidResetNotification, this);
}

// ---- store support ----

std::vector<TDOUnsavedChange> TDOEditingContext::unsavedChanges() const
{
    // unsaved_ is keyed by object pointer, so its own order says nothing; the sequence number is
    // carried along to put the changes in the order their entries were made.
    std::vector<std::pair<quint64, TDOUnsavedChange>> ordered;
    for (auto it = unsaved_.constBegin(); it != unsaved_.constEnd(); ++it) {
        TDOObject* object = it.key();
        TDOUnsavedChange change;
        change.object = object;
        // Deletion is tested first, because an entry may still hold old values from edits made
        // before it, and those need no writing.
        if (it->deleted) {
            change.kind = TDOUnsavedChange::Kind::Delete;
        } else if (it->insertedSinceSave) {
            change.kind = TDOUnsavedChange::Kind::Insert;
            for (const TDOObject::Slot& s : object->slots_)
                change.attributes.push_back(s.index);
        } else {
            change.kind = TDOUnsavedChange::Kind::Update;
            for (auto c = it->committed.constBegin(); c != it->committed.constEnd(); ++c)
                change.attributes.push_back(c.key());
            std::sort(change.attributes.begin(), change.attributes.end());
        }
        ordered.emplace_back(it->sequence, std::move(change));
    }
    std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<TDOUnsavedChange> out;
    out.reserve(ordered.size());
    for (auto& p : ordered)
        out.push_back(std::move(p.second));
    return out;
}

// For use once the store has written unsavedChanges. The hook runs while the entries still exist.
// Pending sets and undo actions are not touched, so undoing a saved change makes a new unsaved
// one.
void TDOEditingContext::noteChangesSaved()
{
    changesWillBeMarkedSaved(std::vector<TDOObject*>(unsaved_.keyBegin(), unsaved_.keyEnd()));
    for (auto it = unsaved_.constBegin(); it != unsaved_.constEnd(); ++it)
        it.key()->flags_ &= ~TDOObject::InsertedFlag;
    unsaved_.clear();
}

TDOObject* TDOEditingContext::loadObject(const TDOEntity* entity, const QString& identifier)
{
    TDOObject* object = entity->newObject();
    object->identifier_ = identifier;
    object->context_ = this;
    owned_.emplace_back(object);
    registerObject(object);
    objectWasInserted(object);
    return object;
}

TDOObject* TDOEditingContext::loadNewObject(const TDOEntity* entity, const QString& identifier)
{
    Registered& table = registry_[entity];
    if (table.byIdentifier.contains(identifier))
        return nullptr;
    TDOObject* object = entity->newObject();
    object->identifier_ = identifier;
    object->context_ = this;
    table.byIdentifier.insert(object);
    object->flags_ |= TDOObject::RegisteredFlag;
    object->registeredIndex_ = static_cast<uint32_t>(table.inOrder.size());
    table.inOrder.push_back(object);
    owned_.emplace_back(object);
    objectWasInserted(object);
    return object;
}

// The object is neither owned nor registered yet: registerLoadedObjects and adoptLoadedObjects do
// that, and until it is adopted the caller is responsible for freeing it.
TDOObject* TDOEditingContext::makeLoadedObject(const TDOEntity* entity, QString identifier) const
{
    TDOObject* object = entity->newObject();
    object->identifier_ = std::move(identifier);
    object->context_ = const_cast<TDOEditingContext*>(this);
    return object;
}

// Each object must come in once and must not be owned already, or two unique_ptrs would free it.
void TDOEditingContext::adoptLoadedObjects(const std::vector<TDOObject*>& objects)
{
    owned_.reserve(owned_.size() + objects.size());
    for (TDOObject* object : objects) {
            owned_.emplace_back(object);
        objectWasInserted(object);
    }
}

bool TDOEditingContext::registerLoadedObjects(const TDOEntity* entity, const std::vector<TDOObject*>& objects)
{
    // Only this entity's table is written: other threads may fill other tables.
    const auto table = registry_.constFind(entity);
    // A missing table is refused rather than created, because inserting into registry_ could move
    // the tables other threads are filling. reserveObjects creates it beforehand.
    if (table == registry_.constEnd())
        return false;
    auto& entry = const_cast<Registered&>(*table);
    auto& registered = entry.byIdentifier;
    for (TDOObject* object : objects) {
        if (!registered.insert(object))
            return false;
        object->flags_ |= TDOObject::RegisteredFlag;
        object->registeredIndex_ = static_cast<uint32_t>(entry.inOrder.size());
        entry.inOrder.push_back(object);
    }
    return true;
}

// Fills slots in rising order of index without searching: after index 4, another 4 or a 3 is
// refused. With addInverse false the destination is left alone, and addLoadedInverse has to make
// the link later, or deleteObjects would not find this object through its destination.
bool TDOEditingContext::appendLoadedValue(TDOObject* object, int index, QVariant&& value, bool addInverse)
{
    std::vector<TDOObject::Slot>& stored = object->slots_;
    if (!stored.empty() && stored.back().index >= index)
        return false;
    const TDOAttribute& a = object->entity_->attribute(index);
    if (!value.isValid() || (a.defaultValue.isValid() && value == a.defaultValue)) {
        object->storedValueDidChange(index, a.defaultValue);
        return true;
    }
    if (addInverse && a.type == TDOAttributeType::Reference)
        if (TDOObject* dest = TDOObject::objectFromVariant(value))
            dest->addInverse(dest->entity_->inverseSlot(object->entity_, index), object);
    stored.push_back(TDOObject::Slot{static_cast<int16_t>(index), std::move(value)});
    object->storedValueDidChange(index, stored.back().value);
    return true;
}

void TDOEditingContext::addLoadedInverse(TDOObject* object, int index)
{
    if (TDOObject* dest = object->referenceValue(index))
        dest->addInverse(dest->entity_->inverseSlot(object->entity_, index), object);
}

// Takes attributes in any order, unlike appendLoadedValue. It does not coerce, so the value must
// already have the stored type.
void TDOEditingContext::loadValue(TDOObject* object, int index, const QVariant& value)
{
    const QVariant old = object->storedValue(index);
    object->setPrimitiveValue(index, value);
    objectDidChangeStoredValue(object, index, old);
}

void TDOEditingContext::reserveObjects(const TDOEntity* entity, size_t count)
{
    // operator[] creates the table when there is none, which registerLoadedObjects relies on.
    // count is the number of objects still to come, not the total.
    Registered& objects = registry_[entity];
    objects.byIdentifier.reserve(objects.byIdentifier.size() + count);
    objects.inOrder.reserve(objects.inOrder.size() + count);
    owned_.reserve(owned_.size() + count);
}

// Leaves the registry as in a deletion but without undo or unsaved records. The memory is freed by
// releaseUnloadedObjects, to be called when the load ends.
void TDOEditingContext::unloadObject(TDOObject* object)
{
    objectWillBeRemoved(object);
    unregisterObject(object);
    objectWasRemoved(object);
    // Kept until the load ends: derived values restored with the objects may
    // still point at it (a project's next action) until recomputed.
    object->flags_ |= TDOObject::UnloadedFlag;
    ++unloadedCount_;
}

void TDOEditingContext::releaseUnloadedObjects()
{
    if (!unloadedCount_)
        return;
    // One pass however many there are: replaying many deletions stays linear.
    auto kept = std::stable_partition(owned_.begin(), owned_.end(),
                                      [](const std::unique_ptr<TDOObject>& o) { return !(o->flags_ & TDOObject::UnloadedFlag); });
    // A partition keeps the objects behind kept intact, where remove_if would leave moved-from
    // pointers. All of them are marked invalid before the first is freed, since objects may
    // observe each other.
    for (auto it = kept; it != owned_.end(); ++it)
        (*it)->flags_ |= TDOObject::InvalidatedFlag;
    owned_.erase(kept, owned_.end());
    unloadedCount_ = 0;
}

// Hooks for a subclass, empty here. An insertion runs objectWillBeInserted, then registry and
// records, then objectWasInserted; loading skips the first. In a removal objectWillBeRemoved still
// finds the object registered, objectWasRemoved does not.
void TDOEditingContext::objectWillBeInserted(TDOObject*) {}
void TDOEditingContext::changesWillBeMarkedSaved(const std::vector<TDOObject*>&) {}
void TDOEditingContext::objectDidChangeStoredValue(TDOObject*, int, const QVariant&) {}
void TDOEditingContext::objectWasInserted(TDOObject*) {}
void TDOEditingContext::objectWillBeRemoved(TDOObject*) {}
void TDOEditingContext::objectWasRemoved(TDOObject*) {}
void TDOEditingContext::willProcessPendingChanges() {}
// Answering false makes changeValue refuse the value and validateObject report it.
bool TDOEditingContext::validateStoredValue(const TDOObject*, int, const QVariant&) const { return true; }
// Runs after validation has passed and before the change is recorded, so changes it makes to other
// attributes come earlier in the undo list.
void TDOEditingContext::objectWillChangeStoredValue(TDOObject*, int, const QVariant&) {}
void TDOEditingContext::addObjectsCascadedByDeleting(TDOObject*, std::vector<TDOObject*>&) const {}

// ---- validation ----

namespace {
platform::Error validationError(int code, const TDOObject* object, const QString& key, const QString& description)
{
    QVariantMap info{{platform::LocalizedDescriptionKey, description}, {TDOValidationObjectErrorKey, object->shortDescription()}};
    if (!key.isEmpty())
        info.insert(TDOValidationKeyErrorKey, key);
    return platform::Error(platform::CocoaErrorDomain, code, info);
}
} // namespace

// Collects the problems of all attributes instead of stopping at the first. A deleted object, or
// one of another context, is the exception: its values are not looked at.
bool TDOEditingContext::validateObject(const TDOObject* object, platform::Error* outError) const
{
    if (object->hasBeenDeletedOrInvalidated() || object->editingContext() != this)
        return platform::setError(outError, validationError(TDOValidationObjectError, object, {},
                                                            TDOTr::tr("%1 has been deleted.").arg(object->shortDescription())));
    QVariantList errors;
    for (const TDOAttribute& attribute : object->entity()->attributes()) {
        const QVariant& value = object->storedValue(attribute.index);
        // A reference counts as set only if it leads to an object; otherwise it is reported as
        // missing when the attribute is mandatory.
        const bool isSet = attribute.type == TDOAttributeType::Reference ? object->referenceValue(attribute.index) != nullptr
                                                                         : value.isValid() && !value.isNull();
        if (!isSet) {
            if (attribute.isMandatory)
                errors << QVariant::fromValue(validationError(
                    TDOValidationMissingMandatoryProperty, object, attribute.name,
                    TDOTr::tr("%1 needs a value for “%2”.").arg(object->shortDescription(), attribute.name)));
            continue;
        }
        if (attribute.type == TDOAttributeType::Reference) {
            const TDOObject* destination = object->referenceValue(attribute.index);
            if (destination->hasBeenDeletedOrInvalidated()) {
                errors << QVariant::fromValue(validationError(
                    TDOValidationObjectError, object, attribute.name,
                    TDOTr::tr("%1 refers to %2 through “%3”, which has been deleted.")
                        .arg(object->shortDescription(), destination->shortDescription(), attribute.name)));
                continue;
            }
        }
        QVariant coerced;
        if (!coerceValue(attribute, value, &coerced) || !validateStoredValue(object, attribute.index, value))
            errors << QVariant::fromValue(validationError(
                TDOValidationObjectError, object, attribute.name,
                TDOTr::tr("The value of “%1” of %2 is not allowed.").arg(attribute.name, object->shortDescription())));
    }
    if (errors.isEmpty())
        return true;
    // One problem is returned as it is. Several are wrapped, with the list under
    // TDODetailedErrorsKey, where TDOErrorSummarizingValidationErrors looks for it.
    if (errors.size() == 1)
        return platform::setError(outError, errors.front().value<platform::Error>());
    return platform::setError(outError,
                              platform::Error(platform::CocoaErrorDomain, TDOValidationMultipleErrors,
                                              {{platform::LocalizedDescriptionKey,
                                                TDOTr::tr("%1 has %2 invalid values.").arg(object->shortDescription()).arg(errors.size())},
                                               {TDOValidationObjectErrorKey, object->shortDescription()},
                                               {TDODetailedErrorsKey, errors}}));
}
