// External actions: recorded by other processes in the shared file, applied
// once by the application.
#include "VellocModel/External/VLEExternalAction.h"

#include "Platform/UndoManager.h"
#include "TesselBase/TBLogger.h"
#include "TesselFoundation/VLXMLIdentifier.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/External/VLEPlistPresenter.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/Store/VLMTransaction.h"
#include "VellocModel/Store/VLMXMLDataStore.h"
#include "VellocModel/VLMErrors.h"
#include "VellocModel/VLMTr.h"

#include <algorithm>
#include <limits>

namespace {

// Carries changes asked for by other processes to the application's tasks. One side checks an
// identifier and appends an entry map to the shared file; the other takes the entries out of the
// file in one locked edit, then reads and applies them in order within one undo group. Both go
// through the same presenter code, whose lock keeps the two sides apart, and share the keys and
// the identifier test, so what is recorded can be read back. The save block runs last, after
// pending changes are processed.
const QString identifierKey = QStringLiteral("identifier");
const QString typeKey = QStringLiteral("type");
const QString taskKey = QStringLiteral("task");
const QString dateKey = QStringLiteral("date");

TBLogger& logger()
{
    static TBLogger l("VLEExternalActionLogger", 1);
    return l;
}

// Used on recording and on reading, so an entry put into the file by other means meets the same
// limits: 1 to 256 UTF-16 units, no white space.
bool isTaskIdentifier(const QString& identifier)
{
    if (identifier.isEmpty() || identifier.size() > 256 || !VLMTransactionCoding::isCarriedIdentifier(identifier))
        return false;
    return std::none_of(identifier.begin(), identifier.end(), [](QChar c) { return c.isSpace(); });
}

struct Entry {
    VLEExternalActionType::Value type;
    QString task;
    QDateTime date;
};

// Judges the stored types, not what could be converted: a type held as the string "1" is refused
// although toLongLong() would accept it. A value that is no map gives an empty map and fails the
// same test. The date is optional; if missing or of another type it becomes an invalid QDateTime,
// which apply() replaces with now.
std::optional<Entry> readEntry(const QVariant& value)
{
    const QVariantMap map = value.toMap();
    const QVariant type = map.value(typeKey);
    const QString task = map.value(taskKey).toString();
    if (map.value(identifierKey).typeId() != QMetaType::QString || type.typeId() != QMetaType::LongLong
        || map.value(taskKey).typeId() != QMetaType::QString || !isTaskIdentifier(task))
        return std::nullopt;
    const qint64 raw = type.toLongLong();
    // Checked before the cast to unsigned, which would wrap: 4294967297 would otherwise turn into
    // 1, a valid Complete.
    if (raw < 0 || raw > qint64(std::numeric_limits<unsigned>::max()))
        return std::nullopt;
    const std::optional<VLEExternalActionType> known = VLEExternalActionType::initWithRawValue(unsigned(raw));
    if (!known)
        return std::nullopt;
    const QVariant date = map.value(dateKey);
    return Entry{VLEExternalActionType::Value(known->rawValue()), task,
                 date.typeId() == QMetaType::QDateTime ? date.toDateTime() : QDateTime()};
}

// Whether the entry changed the action.
bool apply(const Entry& entry, VLMTask* task, const QDateTime& now)
{
    // Completed when it was asked for, not when the application got round to it.
    const QDateTime when = entry.date.isValid() && entry.date <= now ? entry.date : now;
    // Stored values, not derived ones: those wait for the end of the batch.
    const auto complete = [&] {
        if (task->isCompleted() || task->isDropped())
            return false;
        task->completeWithDateCompleted(when);
        return true;
    };
    const auto markIncomplete = [&] {
        if (!task->isCompleted())
            return false;
        task->setDateCompleted(QDateTime());
        return true;
    };
    switch (entry.type) {
    case VLEExternalActionType::Complete:
        return complete();
    case VLEExternalActionType::MarkIncomplete:
        return markIncomplete();
    case VLEExternalActionType::ToggleCompletion:
        // A dropped task that is not completed goes to complete(), which refuses it, so the toggle
        // leaves it dropped.
        return task->isCompleted() ? markIncomplete() : complete();
    case VLEExternalActionType::Drop:
        if (task->isDropped() || task->isCompleted())
            return false;
        task->dropWithDateDropped(when, true);
        return true;
    case VLEExternalActionType::Flag:
    case VLEExternalActionType::Unflag:
    case VLEExternalActionType::ToggleFlag: {
        const bool flagged = entry.type == VLEExternalActionType::Flag     ? true
                             : entry.type == VLEExternalActionType::Unflag ? false
                                                                           : !task->isFlagged();
        if (flagged == task->isFlagged())
            return false;
        task->setFlagged(flagged);
        return true;
    }
    }
    return false;
}

} // namespace

std::optional<VLEExternalActionType> VLEExternalActionType::initWithRawValue(unsigned rawValue)
{
    // The values run from 1 to 7 without a gap, so two comparisons are enough: 0 and 8 give none.
    // A value added after ToggleFlag has to move the upper bound.
    if (rawValue < Complete || rawValue > ToggleFlag)
        return std::nullopt;
    return VLEExternalActionType(Value(rawValue));
}

// Checks only the form of the identifier; whether such a task exists is found out when the entry
// is applied. True means modify() has put the entry into the file.
bool VLEExternalActionType::performStatusChange(const QString& taskIdentifier, platform::Error* outError) const
{
    if (!isTaskIdentifier(taskIdentifier))
        return platform::setError(outError, platform::Error::make(VLMErrorDomain, VLEErrorUnknownTask,
                                                                  VLMTr::tr("There is no action with that identifier.")));
    return VLEExternalAction::presenter().modify(
        [&](QVariantList& entries, platform::Error*) {
            entries.append(QVariantMap{{identifierKey, VLXMLCreateID()},
                                       {typeKey, qint64(value_)},
                                       {taskKey, taskIdentifier},
                                       {dateKey, QDateTime::currentDateTimeUtc()}});
            return true;
        },
        outError);
}

VLEPlistPresenter& VLEExternalAction::presenter()
{
    // Kept for the process's life: its watch may be told of changes until the end.
    static VLEPlistPresenter* const shared = new VLEPlistPresenter(VLEExternalActionsFileName);
    return *shared;
}

qsizetype VLEExternalAction::currentActionsCount() { return presenter().entries().size(); }

platform::ObservationToken VLEExternalAction::continuouslyApplyExternalActionsWithBlock(std::function<void()> block)
{
    // The watch takes only a folder that exists, so the folder is made first. The block is merely
    // stored: entries already waiting do not set it off.
    VLEPlistPresenter::ensureContainerExists();
    return presenter().addObserver(std::move(block));
}

bool VLEExternalAction::applyExternalActionsToDataStore(VLMXMLDataStore* store, const std::function<void()>& saveBlock,
                                                        platform::Error* outError, Result* outResult)
{
    return applyExternalActionsToEditingContext(store ? store->editingContext() : nullptr, saveBlock, outError, outResult);
}

bool VLEExternalAction::applyExternalActionsToEditingContext(VLMEditingContext* context,
                                                             const std::function<void()>& saveBlock,
                                                             platform::Error* outError, Result* outResult)
{
    Result result;
    if (outResult)
        *outResult = result;
    if (!context)
        return true; // they wait for a database
    // The entries leave the file before they are applied: if the file cannot
    // be written back nothing is applied, and once it is, nobody can apply
    // them again.
    QVariantList taken;
    const bool tookThem = presenter().modify(
        [&](QVariantList& entries, platform::Error*) {
            taken = std::move(entries);
            entries.clear();
            return true;
        },
        outError);
    // The edit fills taken before the write is tried, so after a failed write it holds entries
    // that are still in the file; applying them here would let them be applied again.
    if (!tookThem)
        return false;
    if (taken.isEmpty())
        return true;

    platform::UndoManager* undo = context->undoManager();
    // The loop up to endUndoGrouping() has no return: leaving it early would keep the group open.
    if (undo)
        undo->beginUndoGrouping();
    const QDateTime now = context->now();
    for (const QVariant& value : taken) {
        const std::optional<Entry> entry = readEntry(value);
        auto* task = entry ? static_cast<VLMTask*>(context->objectWithPersistentIdentifier(VLMTaskEntityName, entry->task))
                           : nullptr;
        if (!task || task->hasBeenDeletedOrInvalidated()) {
            ++result.dropped;
            TB_LOG(logger(), 1, QStringLiteral("External action dropped (malformed, unknown type or no such action): %1")
                                    .arg(value.toMap().value(identifierKey).toString()));
            continue;
        }
        // An entry that finds the task already as asked counts in neither field: of 5 taken, 2 may
        // change a task, 1 be dropped and 2 do nothing, which gives applied 2 and dropped 1.
        if (apply(*entry, task, now))
            ++result.applied;
    }
    if (undo) {
        undo->setActionName(VLMTr::tr("Change from Outside Velloc"));
        undo->endUndoGrouping();
    }
    context->processPendingChanges();
    if (outResult)
        *outResult = result;
    // Also called when no entry changed anything, but not when the file held none.
    if (saveBlock)
        saveBlock();
    return true;
}
