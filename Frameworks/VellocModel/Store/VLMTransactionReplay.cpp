#include "VellocModel/Store/VLMTransactionReplay.h"
#include "Platform/WorkerThreads.h"
#include "VellocModel/Store/VLMJobs.h"

#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/VLMErrors.h"
#include "VellocModel/Objects/VLMModel.h"
#include "VellocModel/VLMTr.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <optional>
#include <queue>
#include <thread>

bool VLMTransactionReplayer::fail(int code, const QString& fileName, const QString& detail, platform::Error* outError) const
{
    return platform::setError(outError, platform::Error(VLMErrorDomain, code,
                                                        {{platform::LocalizedDescriptionKey,
                                                          VLMTr::tr("The transaction “%1” cannot be read: %2").arg(fileName, detail)},
                                                         {VLMErrorFilePathKey, fileName}}));
}

bool VLMTransactionReplayer::failUnknownEntity(const QString& entityName, const QString& fileName, platform::Error* outError) const
{
    return fail(VLMErrorUnknownElement, fileName, VLMTr::tr("it holds objects of an unknown kind “%1”.").arg(entityName), outError);
}

bool VLMTransactionReplayer::failExisting(const QString& entityName, const QString& identifier, const QString& fileName,
                                          platform::Error* outError) const
{
    return fail(VLMErrorInconsistentTransaction, fileName,
                VLMTr::tr("it inserts %1 “%2”, which already exists.").arg(entityName, identifier), outError);
}

bool VLMTransactionReplayer::failAncestor(const TDOObject* object, const QString& key, const QString& fileName,
                                          platform::Error* outError) const
{
    return fail(VLMErrorCorruptTransaction, fileName,
                VLMTr::tr("“%1” of %2 “%3” makes it its own ancestor.").arg(key, object->entity()->name(), object->persistentIdentifier()),
                outError);
}

namespace {
size_t recentSlot(const TDOEntity* entity, const QString& identifier)
{
    const qsizetype n = identifier.size();
    const char16_t* u = reinterpret_cast<const char16_t*>(identifier.constData());
    quint32 h = quint32(reinterpret_cast<quintptr>(entity) >> 4) ^ quint32(n);
    if (n > 0)
        h ^= (quint32(u[0]) << 16) ^ (quint32(u[n / 2]) << 8) ^ quint32(u[n - 1]);
    return (h * 2654435761u) >> 20; // 12 bits: one of 4,096
}
} // namespace

TDOObject* VLMTransactionReplayer::lookUp(const TDOEntity* entity, const QString& identifier)
{
    TDOObject*& slot = recent_[recentSlot(entity, identifier)];
    if (slot && slot->entity() == entity && slot->persistentIdentifier() == identifier)
        return slot;
    TDOObject* found = context_->objectWithPersistentIdentifier(entity, identifier);
    if (found)
        slot = found;
    return found;
}

void VLMTransactionReplayer::remember(TDOObject* object)
{
    recent_[recentSlot(object->entity(), object->persistentIdentifier())] = object;
}

namespace {
// Whether every operation is an insert whose known attributes ascend (see VLMTransaction::onlyOrderedInserts).
bool prepareOperations(std::vector<VLMTransactionOperation>::iterator begin, std::vector<VLMTransactionOperation>::iterator end,
                       const TDOModel* model)
{
    bool orderedInserts = true;
    for (auto it = begin; it != end; ++it) {
        VLMTransactionOperation& op = *it;
        op.entity = model->entityNamed(op.entityName);
        op.prepared.assign(op.values.size(), VLMPreparedValue{});
        orderedInserts = orderedInserts && op.kind == VLMTransactionOperation::Kind::Insert;
        if (!op.entity)
            continue; // the replay refuses the operation before it looks at a value
        int previous = -1;
        for (size_t i = 0; i < op.values.size(); ++i) {
            auto& [key, value] = op.values[i];
            VLMPreparedValue& p = op.prepared[i];
            const int index = op.entity->indexOfAttribute(key);
            if (index < 0)
                continue;
            orderedInserts = orderedInserts && index > previous;
            previous = index;
            p.index = int16_t(index);
            const TDOAttribute& a = op.entity->attribute(index);
            if (!value.isValid()) {
                p.status = VLMPreparedValue::Ready;
            } else if (a.type == TDOAttributeType::Reference) {
                if (value.metaType() != QMetaType::fromType<VLMTransactionReference>()) {
                    p.status = VLMPreparedValue::NotAReference;
                    continue;
                }
                const auto* r = static_cast<const VLMTransactionReference*>(value.constData());
                if (!a.destinationEntity.isEmpty() && r->entityName != a.destinationEntity) {
                    p.status = VLMPreparedValue::WrongDestination;
                    continue;
                }
                p.destination = model->entityNamed(r->entityName);
                p.status = VLMPreparedValue::Ready;
            } else {
                QVariant coerced;
                if (!TDOEditingContext::coerceValue(a, value, &coerced)) {
                    p.status = VLMPreparedValue::WrongKind;
                    continue;
                }
                value = std::move(coerced);
                p.status = VLMPreparedValue::Ready;
            }
        }
    }
    return orderedInserts;
}

// A transaction this large (a compaction) is prepared on several threads:
// each operation is prepared on its own.
constexpr size_t concurrentPreparationMinimum = 20000;

// One this large that only inserts, in attribute order (a compaction), is also
// applied on several threads (see applyInsertsConcurrently), in jobs of this
// many operations.
constexpr size_t concurrentApplyMinimum = 20000;
constexpr size_t operationsPerJob = 2048;

// Where a value stands in a replay in order: its operation, then its place there.
struct ValuePosition {
    size_t operation = SIZE_MAX; // none
    size_t value = 0;
    auto operator<=>(const ValuePosition&) const = default;
};
} // namespace

void VLMTransactionReplayer::prepare(VLMTransaction* t, const TDOModel* model)
{
    if (t->prepared)
        return;
    std::vector<VLMTransactionOperation>& ops = t->operations;
    const size_t n = ops.size();
    const size_t threads = n < concurrentPreparationMinimum ? 1 : platform::workerThreadCount(6, n);
    std::vector<char> orderedInserts(threads, 0);
    platform::runOnWorkerThreads(threads, [&](size_t k) {
        orderedInserts[k] = prepareOperations(ops.begin() + ptrdiff_t(n * k / threads), ops.begin() + ptrdiff_t(n * (k + 1) / threads), model);
    });
    t->onlyOrderedInserts = std::all_of(orderedInserts.begin(), orderedInserts.end(), [](char ordered) { return ordered; });
    t->prepared = true;
}

bool VLMTransactionReplayer::convert(const TDOObject* object, const QString& key, VLMPreparedValue prepared, QVariant&& value,
                                     const QString& fileName, QVariant* outValue, platform::Error* outError)
{
    const TDOEntity* entity = object->entity();
    switch (prepared.status) {
    case VLMPreparedValue::UnknownAttribute:
        return fail(VLMErrorUnknownElement, fileName,
                    VLMTr::tr("“%1” is not an attribute of %2.").arg(key, entity->name()), outError);
    case VLMPreparedValue::NotAReference:
        return fail(VLMErrorCorruptTransaction, fileName, VLMTr::tr("“%1” should refer to an object.").arg(key), outError);
    case VLMPreparedValue::WrongDestination:
        return fail(VLMErrorCorruptTransaction, fileName,
                    VLMTr::tr("“%1” refers to a %2, not a %3.")
                        .arg(key, value.value<VLMTransactionReference>().entityName,
                             entity->attribute(prepared.index).destinationEntity),
                    outError);
    case VLMPreparedValue::WrongKind:
        return fail(VLMErrorCorruptTransaction, fileName,
                    VLMTr::tr("“%1” of %2 has a value of the wrong kind.").arg(key, entity->name()), outError);
    case VLMPreparedValue::Ready:
        break;
    }
    const int index = prepared.index;
    if (!value.isValid()) {
        *outValue = QVariant();
        return true;
    }
    if (entity->attribute(index).type == TDOAttributeType::Reference) {
        const auto& r = *static_cast<const VLMTransactionReference*>(value.constData());
        TDOObject* dest = prepared.destination ? lookUp(prepared.destination, r.identifier) : nullptr;
        if (!dest) {
            // Another client may have deleted what this one referred to: the reference is cleared.
            if (deleted_.contains(r.entityName + QLatin1Char('/') + r.identifier)) {
                *outValue = QVariant();
                return true;
            }
            return fail(VLMErrorInconsistentTransaction, fileName,
                        VLMTr::tr("“%1” refers to %2 “%3”, which no transaction made.").arg(key, r.entityName, r.identifier),
                        outError);
        }
        *outValue = TDOObject::referenceVariant(dest);
        // A parent chain that loops would hang every walk up the tree.
        if (!context_->validateLoadedValue(object, index, *outValue))
            return failAncestor(object, key, fileName, outError);
        return true;
    }
    // Converted to the attribute's type by prepare.
    if (!context_->validateLoadedValue(object, index, value))
        return fail(VLMErrorCorruptTransaction, fileName,
                    VLMTr::tr("“%1” of %2 has a value that is not allowed.").arg(key, entity->name()), outError);
    *outValue = std::move(value);
    return true;
}

void VLMTransactionReplayer::removeObject(TDOObject* object, const QString& key)
{
    // Whatever still refers to it lets go, so no reference outlives its object.
    const auto& inverses = object->entity()->inverses();
    for (size_t slot = 0; slot < inverses.size(); ++slot) {
        const std::vector<TDOObject*> sources = object->inverseObjects(int(slot));
        for (TDOObject* source : sources)
            context_->loadValue(source, inverses[slot].sourceAttribute, QVariant());
    }
    // Only its own slot can hold it.
    if (TDOObject*& slot = recent_[recentSlot(object->entity(), object->persistentIdentifier())]; slot == object)
        slot = nullptr;
    context_->unloadObject(object);
    deleted_.insert(key);
}

bool VLMTransactionReplayer::apply(const VLMTransaction& transaction, const QString& fileName, platform::Error* outError)
{
    // A copy shares the values' data; only the copy is consumed.
    VLMTransaction copy = transaction;
    return applyConsuming(copy, fileName, outError);
}

bool VLMTransactionReplayer::applyConsuming(VLMTransaction& t, const QString& fileName, platform::Error* outError)
{
    using Kind = VLMTransactionOperation::Kind;
    prepare(&t, context_->model());
    if (t.onlyOrderedInserts && t.operations.size() >= concurrentApplyMinimum)
        return applyInsertsConcurrently(t, fileName, outError);
    auto keyOf = [](const VLMTransactionOperation& op) { return op.entityName + QLatin1Char('/') + op.identifier; };

    // One save may delete an object and make another with its identifier, or
    // (another writer) make one and delete it again. The operations on one
    // identifier take effect in the order they are listed, so the transaction's
    // net effect is what the save left: the last of its inserts and deletes
    // decides whether the object exists afterwards. Only such identifiers need
    // this; everything else keeps the plain order below.
    QSet<const VLMTransactionOperation*> skipped;      // operations without effect, or already applied
    std::vector<const VLMTransactionOperation*> early; // deletions of what a later insert replaces
    bool anyInsert = false, anyDelete = false;
    for (const VLMTransactionOperation& op : t.operations) {
        anyInsert |= op.kind == Kind::Insert;
        anyDelete |= op.kind == Kind::Delete;
    }
    if (anyInsert && anyDelete) {
        QSet<QString> insertedKeys;
        for (const VLMTransactionOperation& op : t.operations)
            if (op.kind == Kind::Insert)
                insertedKeys.insert(keyOf(op));
        QHash<QString, std::vector<const VLMTransactionOperation*>> both;
        for (const VLMTransactionOperation& op : t.operations)
            if (insertedKeys.contains(keyOf(op)))
                both[keyOf(op)].push_back(&op);
        for (auto it = both.begin(); it != both.end(); ++it) {
            std::vector<const VLMTransactionOperation*> ops;
            auto lastDelete = it->end();
            for (auto op = it->begin(); op != it->end(); ++op)
                if ((*op)->kind == Kind::Delete)
                    lastDelete = op;
            if (lastDelete == it->end())
                continue;
            // Edits listed before the object's last deletion were of an object that is gone.
            for (auto op = it->begin(); op != it->end(); ++op) {
                if ((*op)->kind != Kind::Update)
                    ops.push_back(*op);
                else if (op < lastDelete)
                    skipped.insert(*op);
            }
            const VLMTransactionOperation* first = ops.front();
            const VLMTransactionOperation* last = ops.back();
            const bool existed = first->entity && context_->objectWithPersistentIdentifier(first->entity, first->identifier);
            if (!existed && first->kind == Kind::Delete && !deleted_.contains(it.key()))
                return fail(VLMErrorInconsistentTransaction, fileName,
                            VLMTr::tr("it deletes %1 “%2”, which no transaction made.").arg(first->entityName, first->identifier),
                            outError);
            if (existed && first->kind == Kind::Insert)
                return failExisting(first->entityName, first->identifier, fileName, outError);
            for (const VLMTransactionOperation* op : ops)
                if (op != last)
                    skipped.insert(op);
            if (last->kind == Kind::Insert) {
                if (existed)
                    early.push_back(first); // the object as it was before this save goes first
            } else {
                skipped.insert(last);
                if (existed)
                    early.push_back(last); // deleted before anything is made (no insert of it takes effect)
                else
                    deleted_.insert(it.key()); // made and deleted again: references to it are cleared
            }
        }
    }
    for (const VLMTransactionOperation* op : early) {
        if (!op->entity)
            return failUnknownEntity(op->entityName, fileName, outError);
        removeObject(context_->objectWithPersistentIdentifier(op->entity, op->identifier), keyOf(*op));
        skipped.insert(op);
    }

    // Inserts first, so references inside one transaction need no order.
    std::vector<std::pair<VLMTransactionOperation*, TDOObject*>> withValues;
    for (VLMTransactionOperation& op : t.operations) {
        if (op.kind != Kind::Insert || (!skipped.isEmpty() && skipped.contains(&op)))
            continue;
        const TDOEntity* entity = op.entity;
        if (!entity)
            return failUnknownEntity(op.entityName, fileName, outError);
        TDOObject* object = context_->loadNewObject(entity, op.identifier);
        if (!object)
            return failExisting(op.entityName, op.identifier, fileName, outError);
        if (!deleted_.isEmpty())
            deleted_.remove(keyOf(op));
        remember(object);
        TDOEditingContext::reserveValues(object, op.values.size());
        withValues.emplace_back(&op, object);
    }
    for (VLMTransactionOperation& op : t.operations) {
        if (op.kind != Kind::Update || (!skipped.isEmpty() && skipped.contains(&op)))
            continue;
        if (!op.entity)
            return failUnknownEntity(op.entityName, fileName, outError);
        TDOObject* object = context_->objectWithPersistentIdentifier(op.entity, op.identifier);
        if (!object) {
            if (deleted_.contains(keyOf(op)))
                continue; // an edit of something deleted meanwhile: the deletion wins
            return fail(VLMErrorInconsistentTransaction, fileName,
                        VLMTr::tr("it changes %1 “%2”, which no transaction made.").arg(op.entityName, op.identifier), outError);
        }
        withValues.emplace_back(&op, object);
    }
    for (auto& [op, object] : withValues) {
        const bool fresh = op->kind == Kind::Insert;
        for (size_t i = 0; i < op->values.size(); ++i) {
            QVariant converted;
            if (!convert(object, op->values[i].first, op->prepared[i], std::move(op->values[i].second), fileName, &converted,
                         outError))
                return false;
            const int index = op->prepared[i].index;
            // Inserts list their values in attribute order (ours do): appended
            // without a search; any other order takes the general path.
            if (!fresh || !context_->appendLoadedValue(object, index, std::move(converted)))
                context_->loadValue(object, index, converted);
        }
    }
    for (const VLMTransactionOperation& op : t.operations) {
        if (op.kind != Kind::Delete || (!skipped.isEmpty() && skipped.contains(&op)))
            continue;
        if (!op.entity)
            return failUnknownEntity(op.entityName, fileName, outError);
        const QString key = keyOf(op);
        TDOObject* object = context_->objectWithPersistentIdentifier(op.entity, op.identifier);
        if (!object) {
            if (deleted_.contains(key))
                continue;
            return fail(VLMErrorInconsistentTransaction, fileName,
                        VLMTr::tr("it deletes %1 “%2”, which no transaction made.").arg(op.entityName, op.identifier), outError);
        }
        removeObject(object, key);
    }
    return true;
}

// The objects of a transaction of inserts alone are made, registered and
// filled on several threads, as the snapshot's decoder fills its objects; the
// result is the plain replay's (objects owned and listed in the order of their
// inserts, inverse lists in the order of their sources). On a fault the
// context is partial (and to be discarded, as after the plain replay's), and
// the error is the one the plain replay meets first: it inserts every object
// before setting any value, then sets the values in order, each checked
// against what is set before it. Only the checks that walk other objects (no
// parent loops) depend on that order: they are made once every value is set,
// and a loop is then reported at the reference that the order sets last, where
// the plain replay would have found it.
bool VLMTransactionReplayer::applyInsertsConcurrently(VLMTransaction& t, const QString& fileName, platform::Error* outError)
{
    std::vector<VLMTransactionOperation>& ops = t.operations;
    const size_t n = ops.size();
    const size_t jobs = (n + operationsPerJob - 1) / operationsPerJob;
    const size_t threads = platform::workerThreadCount(6, n / 10000 + 1);
    auto jobRange = [&](size_t k) { return std::pair{k * operationsPerJob, std::min(n, (k + 1) * operationsPerJob)}; };

    // The objects, made (not yet the context's) while nothing stands in the way of an insert.
    std::vector<TDOObject*> objects(n, nullptr);
    const bool made = VLMRunJobs(jobs, threads, [&](size_t k, size_t) {
        const auto [from, to] = jobRange(k);
        for (size_t i = from; i < to; ++i) {
            VLMTransactionOperation& op = ops[i];
            if (!op.entity || context_->objectWithPersistentIdentifier(op.entity, op.identifier))
                return false;
            objects[i] = context_->makeLoadedObject(op.entity, std::move(op.identifier));
            TDOEditingContext::reserveValues(objects[i], op.values.size());
        }
        return true;
    });
    auto identifierOf = [&](size_t i) -> const QString& { return objects[i] ? objects[i]->persistentIdentifier() : ops[i].identifier; };
    // Fails with the first insert the plain replay refuses: of an unknown
    // kind, of an object there already, or of one this transaction inserted before.
    auto refuseInsert = [&] {
        QHash<const TDOEntity*, QSet<QString>> inserted;
        for (size_t i = 0; i < n; ++i) {
            if (!ops[i].entity)
                return failUnknownEntity(ops[i].entityName, fileName, outError);
            QSet<QString>& ids = inserted[ops[i].entity];
            if (ids.contains(identifierOf(i)) || (!objects[i] && context_->objectWithPersistentIdentifier(ops[i].entity, identifierOf(i))))
                return failExisting(ops[i].entityName, identifierOf(i), fileName, outError);
            ids.insert(identifierOf(i));
        }
        return false;
    };
    if (!made) {
        // What was made goes with the context, which is to be discarded.
        std::vector<TDOObject*> owned;
        std::copy_if(objects.begin(), objects.end(), std::back_inserter(owned), [](TDOObject* o) { return o; });
        context_->adoptLoadedObjects(owned);
        return refuseInsert();
    }

    // Owned in the order of their inserts, while each entity's table is
    // filled on a thread of its own (the largest first): owning reads no
    // identifier, and registering touches nothing owning does.
    std::vector<std::pair<const TDOEntity*, std::vector<TDOObject*>>> byEntity;
    {
        QHash<const TDOEntity*, size_t> slot;
        for (size_t i = 0; i < n; ++i) {
            auto it = slot.constFind(ops[i].entity);
            if (it == slot.constEnd()) {
                it = slot.insert(ops[i].entity, byEntity.size());
                byEntity.emplace_back(ops[i].entity, std::vector<TDOObject*>());
            }
            byEntity[*it].second.push_back(objects[i]);
        }
    }
    std::sort(byEntity.begin(), byEntity.end(), [](const auto& a, const auto& b) { return a.second.size() > b.second.size(); });
    for (const auto& [entity, list] : byEntity)
        context_->reserveObjects(entity, list.size());
    std::atomic<bool> adopted{false};
    const bool registered = VLMRunJobs(1 + byEntity.size(), threads, [&](size_t k, size_t) {
        if (k == 0) {
            context_->adoptLoadedObjects(objects);
            adopted = true;
            return true;
        }
        return context_->registerLoadedObjects(byEntity[k - 1].first, byEntity[k - 1].second);
    });
    if (!adopted)
        context_->adoptLoadedObjects(objects); // left by a failure: still the context's to free
    std::vector<std::pair<const TDOEntity*, std::vector<TDOObject*>>>().swap(byEntity);
    if (!registered)
        return refuseInsert();
    if (!deleted_.isEmpty())
        for (size_t i = 0; i < n; ++i)
            deleted_.remove(ops[i].entityName + QLatin1Char('/') + objects[i]->persistentIdentifier());

    // The values, each object's by the thread of its operation; references are
    // collected for their inverse lists (which other objects own) and the
    // checks that walk other objects, both made once every value is set. The
    // inverse lists are filled per range of destinations, each taking its
    // references in the order of their sources (the order the plain replay
    // gives); more ranges than threads, so that a much referenced object (a
    // tag of thousands of actions) does not hold the others up.
    struct Reference {
        TDOObject* source;
        TDOObject* destination;
        ValuePosition at;
        int16_t index; // the source's attribute
        int16_t slot;  // the destination's inverse list
    };
    const size_t ranges = threads * 4;
    auto rangeOf = [&](const TDOObject* o) { return size_t((quint64(quintptr(o) >> 4) * 0x9E3779B97F4A7C15ull) >> 40) % ranges; };
    struct Job {
        std::vector<Reference> references; // by range of destinations (range r from rangeStart[r]), each in source order
        std::vector<uint32_t> rangeStart;
        ValuePosition fault;           // the first value the plain replay would refuse here
        std::vector<Reference> loops;  // references whose source would be its own ancestor (or above a loop)
    };
    std::vector<Job> work(jobs);
    VLMRunJobs(jobs, threads, [&](size_t k, size_t) {
        Job& job = work[k];
        std::vector<Reference> found;
        const auto [from, to] = jobRange(k);
        auto sortIntoRanges = [&] {
            job.rangeStart.assign(ranges + 1, 0);
            for (const Reference& ref : found)
                ++job.rangeStart[rangeOf(ref.destination) + 1];
            for (size_t r = 0; r < ranges; ++r)
                job.rangeStart[r + 1] += job.rangeStart[r];
            std::vector<uint32_t> next(job.rangeStart.begin(), job.rangeStart.end() - 1);
            job.references.resize(found.size());
            for (const Reference& ref : found)
                job.references[next[rangeOf(ref.destination)]++] = ref;
        };
        for (size_t i = from; i < to; ++i) {
            VLMTransactionOperation& op = ops[i];
            TDOObject* object = objects[i];
            for (size_t v = 0; v < op.values.size(); ++v) {
                const VLMPreparedValue p = op.prepared[v];
                QVariant& value = op.values[v].second;
                if (p.status != VLMPreparedValue::Ready) {
                    job.fault = {i, v};
                    sortIntoRanges();
                    return false;
                }
                if (!value.isValid()) {
                    context_->appendLoadedValue(object, p.index, QVariant(), /*addInverse=*/false);
                    continue;
                }
                if (op.entity->attribute(p.index).type == TDOAttributeType::Reference) {
                    const auto& r = *static_cast<const VLMTransactionReference*>(value.constData());
                    TDOObject* destination = p.destination ? context_->objectWithPersistentIdentifier(p.destination, r.identifier) : nullptr;
                    if (!destination) {
                        if (!deleted_.isEmpty() && deleted_.contains(r.entityName + QLatin1Char('/') + r.identifier)) {
                            context_->appendLoadedValue(object, p.index, QVariant(), /*addInverse=*/false);
                            continue;
                        }
                        job.fault = {i, v};
                        sortIntoRanges();
                        return false;
                    }
                    found.push_back({object, destination, {i, v}, p.index,
                                     int16_t(destination->entity()->inverseSlot(op.entity, p.index))});
                    context_->appendLoadedValue(object, p.index, TDOObject::referenceVariant(destination), /*addInverse=*/false);
                    continue;
                }
                if (!context_->validateLoadedValue(object, p.index, value)) {
                    job.fault = {i, v};
                    sortIntoRanges();
                    return false;
                }
                context_->appendLoadedValue(object, p.index, std::move(value), /*addInverse=*/false);
            }
        }
        sortIntoRanges();
        return true;
    });
    // Jobs after a fault may be left undone: their values come after it.
    ValuePosition fault;
    for (const Job& job : work)
        fault = std::min(fault, job.fault);

    // Then, on the same threads: the checks that walk other objects, which
    // only read now, job by job; and the inverse lists, range by range (not
    // needed after a fault).
    VLMRunJobs(jobs + (fault.operation == SIZE_MAX ? ranges : 0), threads, [&](size_t k, size_t) {
        if (k < jobs) {
            for (const Reference& ref : work[k].references)
                if (!context_->validateLoadedValue(ref.source, ref.index, TDOObject::referenceVariant(ref.destination)))
                    work[k].loops.push_back(ref);
            return true;
        }
        const size_t range = k - jobs;
        for (const Job& job : work)
            for (uint32_t r = job.rangeStart[range]; r < job.rangeStart[range + 1]; ++r)
                TDOEditingContext::addLoadedInverse(job.references[r].destination, job.references[r].slot, job.references[r].source);
        return true;
    });

    // A reference refused by those checks is part of a loop or leads into
    // one. Set in order, a loop is refused at its reference set last (before
    // that the references set make no loop); the first refusal is the loop
    // whose last reference comes first.
    std::optional<Reference> loop;
    {
        // The refused references before the fault, by source and attribute:
        // each source has one, so they make chains, some ending in a loop.
        using Node = std::pair<TDOObject*, int16_t>;
        std::map<Node, const Reference*> up;
        for (const Job& job : work)
            for (const Reference& ref : job.loops)
                if (ref.at < fault)
                    up.emplace(Node{ref.source, ref.index}, &ref);
        std::map<Node, int> state; // 1: on the walk under way, 2: walked before
        for (const auto& [start, first] : up) {
            std::vector<Node> walk;
            Node node = start;
            for (auto it = up.find(node); it != up.end() && !state[node]; it = up.find(node)) {
                state[node] = 1;
                walk.push_back(node);
                node = Node{it->second->destination, node.second};
            }
            if (up.count(node) && state[node] == 1) {
                // A loop, from `node` to the end of the walk.
                const Reference* last = nullptr;
                for (auto w = std::find(walk.begin(), walk.end(), node); w != walk.end(); ++w)
                    if (!last || last->at < up.at(*w)->at)
                        last = up.at(*w);
                if (!loop || last->at < loop->at)
                    loop = *last;
            }
            for (const Node& walked : walk)
                state[walked] = 2;
        }
    }
    if (loop && loop->at < fault)
        return failAncestor(loop->source, ops[loop->at.operation].values[loop->at.value].first, fileName, outError);
    if (fault.operation != SIZE_MAX) {
        // The plain replay's own conversion of that value says why.
        VLMTransactionOperation& op = ops[fault.operation];
        QVariant unused;
        convert(objects[fault.operation], op.values[fault.value].first, op.prepared[fault.value],
                std::move(op.values[fault.value].second), fileName, &unused, outError);
        return false;
    }
    return true;
}

bool VLMOrderTransactions(const std::vector<VLMTransaction>& transactions, const QHash<QString, QString>& fileNames,
                          const QSet<QString>& alreadyApplied, std::vector<const VLMTransaction*>* out,
                          platform::Error* outError)
{
    auto error = [&](int code, const QString& id, const QString& detail) {
        const QString file = fileNames.value(id, id);
        return platform::setError(outError, platform::Error(VLMErrorDomain, code,
                                                            {{platform::LocalizedDescriptionKey,
                                                              VLMTr::tr("The transaction “%1” cannot be used: %2").arg(file, detail)},
                                                             {VLMErrorFilePathKey, file}}));
    };
    QHash<QString, const VLMTransaction*> byId;
    for (const VLMTransaction& t : transactions) {
        if (byId.contains(t.identifier) || alreadyApplied.contains(t.identifier))
            return error(VLMErrorCorruptTransaction, t.identifier, VLMTr::tr("another transaction has the same identifier."));
        byId.insert(t.identifier, &t);
    }
    QHash<QString, int> waiting;
    QHash<QString, std::vector<const VLMTransaction*>> children;
    for (const VLMTransaction& t : transactions) {
        int pending = 0;
        for (const QString& p : t.parents) {
            if (alreadyApplied.contains(p))
                continue;
            if (!byId.contains(p))
                return error(VLMErrorMissingParent, t.identifier,
                             VLMTr::tr("its parent transaction “%1” is not in the database.").arg(p));
            ++pending;
            children[p].push_back(&t);
        }
        waiting.insert(t.identifier, pending);
    }
    auto later = [](const VLMTransaction* a, const VLMTransaction* b) {
        if (a->date != b->date)
            return a->date > b->date;
        return a->identifier > b->identifier;
    };
    std::priority_queue<const VLMTransaction*, std::vector<const VLMTransaction*>, decltype(later)> ready(later);
    for (const VLMTransaction& t : transactions)
        if (waiting.value(t.identifier) == 0)
            ready.push(&t);
    out->clear();
    while (!ready.empty()) {
        const VLMTransaction* t = ready.top();
        ready.pop();
        out->push_back(t);
        for (const VLMTransaction* c : children.value(t->identifier))
            if (--waiting[c->identifier] == 0)
                ready.push(c);
    }
    if (out->size() != transactions.size()) {
        for (const VLMTransaction& t : transactions)
            if (waiting.value(t.identifier) > 0)
                return error(VLMErrorCorruptTransaction, t.identifier, VLMTr::tr("its parents form a cycle."));
    }
    return true;
}

QVariant VLMTransactionValueForStoredValue(const QVariant& stored, const TDOObject* object, int index)
{
    const TDOAttribute& a = object->entity()->attribute(index);
    if (a.type == TDOAttributeType::Reference) {
        TDOObject* dest = TDOObject::objectFromVariant(stored);
        return dest ? QVariant::fromValue(VLMTransactionReference{dest->entityName(), dest->persistentIdentifier()}) : QVariant();
    }
    return stored;
}

VLMTransactionOperation VLMInsertOperationForObject(const TDOObject* object)
{
    VLMTransactionOperation op;
    op.kind = VLMTransactionOperation::Kind::Insert;
    op.entityName = object->entityName();
    op.identifier = object->persistentIdentifier();
    for (const TDOAttribute& a : object->entity()->attributes())
        if (object->hasStoredValue(a.index))
            op.values.emplace_back(a.name, VLMTransactionValueForStoredValue(object->storedValue(a.index), object, a.index));
    return op;
}

std::vector<VLMTransactionOperation> VLMInsertOperationsForContext(const VLMEditingContext* context)
{
    std::vector<VLMTransactionOperation> ops;
    for (const auto& entity : context->model()->entities()) {
        std::vector<TDOObject*> objects = context->registeredObjects(entity->name());
        // A stable order makes compacted files comparable.
        std::sort(objects.begin(), objects.end(),
                  [](const TDOObject* a, const TDOObject* b) { return a->persistentIdentifier() < b->persistentIdentifier(); });
        for (const TDOObject* o : objects)
            ops.push_back(VLMInsertOperationForObject(o));
    }
    return ops;
}
