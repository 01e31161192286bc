#include "VellocModel/Store/VLMTransactionReplay.h"
#include "Platform/WorkerThreads.h"

#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/VLMErrors.h"
#include "VellocModel/Objects/VLMModel.h"
#include "VellocModel/VLMTr.h"

#include <algorithm>
#include <queue>
#include <thread>

bool VLMTransactionReplayer::fail(int code, const QString& fileName, const QString& detail, platform::Error* outError) const
{
    return platform::setError(outError, platform::Error(VLMErrorDomain, code,
                                                        {{platform::LocalizedDescriptionKey,
                                                          VLMTr::tr("The transaction “%1” cannot be read: %2").arg(fileName, detail)},
                                                         {VLMErrorFilePathKey, fileName}}));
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
void prepareOperations(std::vector<VLMTransactionOperation>::iterator begin, std::vector<VLMTransactionOperation>::iterator end,
                       const TDOModel* model)
{
    for (auto it = begin; it != end; ++it) {
        VLMTransactionOperation& op = *it;
        op.entity = model->entityNamed(op.entityName);
        op.prepared.assign(op.values.size(), VLMPreparedValue{});
        if (!op.entity)
            continue; // the replay refuses the operation before it looks at a value
        for (size_t i = 0; i < op.values.size(); ++i) {
            auto& [key, value] = op.values[i];
            VLMPreparedValue& p = op.prepared[i];
            const int index = op.entity->indexOfAttribute(key);
            if (index < 0)
                continue;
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
}

// A transaction this large (a compaction) is prepared on several threads:
// each operation is prepared on its own.
constexpr size_t concurrentPreparationMinimum = 20000;
} // namespace

void VLMTransactionReplayer::prepare(VLMTransaction* t, const TDOModel* model)
{
    if (t->prepared)
        return;
    std::vector<VLMTransactionOperation>& ops = t->operations;
    const size_t n = ops.size();
    const size_t threads = n < concurrentPreparationMinimum ? 1 : platform::workerThreadCount(6, n);
    platform::runOnWorkerThreads(threads, [&](size_t k) {
        prepareOperations(ops.begin() + ptrdiff_t(n * k / threads), ops.begin() + ptrdiff_t(n * (k + 1) / threads), model);
    });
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
            return fail(VLMErrorCorruptTransaction, fileName,
                        VLMTr::tr("“%1” of %2 “%3” makes it its own ancestor.").arg(key, entity->name(), object->persistentIdentifier()),
                        outError);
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
                return fail(VLMErrorInconsistentTransaction, fileName,
                            VLMTr::tr("it inserts %1 “%2”, which already exists.").arg(first->entityName, first->identifier),
                            outError);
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
            return fail(VLMErrorUnknownElement, fileName, VLMTr::tr("it holds objects of an unknown kind “%1”.").arg(op->entityName), outError);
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
            return fail(VLMErrorUnknownElement, fileName, VLMTr::tr("it holds objects of an unknown kind “%1”.").arg(op.entityName), outError);
        TDOObject* object = context_->loadNewObject(entity, op.identifier);
        if (!object)
            return fail(VLMErrorInconsistentTransaction, fileName,
                        VLMTr::tr("it inserts %1 “%2”, which already exists.").arg(op.entityName, op.identifier), outError);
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
            return fail(VLMErrorUnknownElement, fileName, VLMTr::tr("it holds objects of an unknown kind “%1”.").arg(op.entityName), outError);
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
            return fail(VLMErrorUnknownElement, fileName, VLMTr::tr("it holds objects of an unknown kind “%1”.").arg(op.entityName), outError);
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
