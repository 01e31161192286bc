#pragma once
// Turning transactions into objects and objects into transactions.

#include "Platform/Error.h"
#include "VellocModel/Store/VLMTransaction.h"

#include <QHash>
#include <QSet>
#include <array>
#include <vector>

class TDOModel;
class TDOObject;
class VLMEditingContext;

// Applies transactions, in order, to a context that is loading.
class VLMTransactionReplayer {
public:
    explicit VLMTransactionReplayer(VLMEditingContext* context) : context_(context) {}
    // On failure the context holds a partial state and must be discarded.
    bool apply(const VLMTransaction& transaction, const QString& fileName, platform::Error* outError);
    // The same, taking the values out of `transaction` (prepared first if it is not yet).
    bool applyConsuming(VLMTransaction& transaction, const QString& fileName, platform::Error* outError);

    // The work of a replay that needs no other object, for any thread (the
    // model is only read): each operation's entity and each value's attribute
    // found, and the value converted to the attribute's type. What cannot be
    // used is only noted: the replay reports it when it gets there, so the
    // errors and their order are those of an unprepared replay.
    static void prepare(VLMTransaction* transaction, const TDOModel* model);

private:
    bool applyInsertsConcurrently(VLMTransaction& transaction, const QString& fileName, platform::Error* outError);
    bool failUnknownEntity(const QString& entityName, const QString& fileName, platform::Error* outError) const;
    bool failExisting(const QString& entityName, const QString& identifier, const QString& fileName, platform::Error* outError) const;
    bool failAncestor(const TDOObject* object, const QString& key, const QString& fileName, platform::Error* outError) const;
    void removeObject(TDOObject* object, const QString& key);
    bool fail(int code, const QString& fileName, const QString& detail, platform::Error* outError) const;
    bool convert(const TDOObject* object, const QString& key, VLMPreparedValue prepared, QVariant&& value,
                 const QString& fileName, QVariant* outValue, platform::Error* outError);
    TDOObject* lookUp(const TDOEntity* entity, const QString& identifier);
    void remember(TDOObject* object);
    VLMEditingContext* context_;
    QSet<QString> deleted_; // "Entity/identifier" of objects a transaction deleted
    // Objects made or found lately, by a hash of the identifier: references
    // mostly name one of them (an action's project or group, a tag link's
    // action made by the same transaction, a few tags), and a search of the
    // context's tables costs a cache miss or two each.
    std::array<TDOObject*, 4096> recent_{};
};

// Orders transactions parents first (ties: date, then identifier). Parents must
// be among `transactions` or in `alreadyApplied`; `fileNames` names them in errors.
bool VLMOrderTransactions(const std::vector<VLMTransaction>& transactions, const QHash<QString, QString>& fileNames,
                          const QSet<QString>& alreadyApplied, std::vector<const VLMTransaction*>* out,
                          platform::Error* outError);

// One operation inserting the object with every stored value.
VLMTransactionOperation VLMInsertOperationForObject(const TDOObject* object);
// Every live object of the context as inserts (for compaction and the cache).
std::vector<VLMTransactionOperation> VLMInsertOperationsForContext(const VLMEditingContext* context);
QVariant VLMTransactionValueForStoredValue(const QVariant& stored, const TDOObject* object, int index);
