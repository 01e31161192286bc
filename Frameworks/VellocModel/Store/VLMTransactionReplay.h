#pragma once
// Turning transactions into objects and objects into transactions.

#include "Platform/Error.h"
#include "VellocModel/Store/VLMTransaction.h"

#include <QHash>
#include <QSet>
#include <vector>

class TDOObject;
class VLMEditingContext;

// Applies transactions, in order, to a context that is loading.
class VLMTransactionReplayer {
public:
    explicit VLMTransactionReplayer(VLMEditingContext* context) : context_(context) {}
    // On failure the context holds a partial state and must be discarded.
    bool apply(const VLMTransaction& transaction, const QString& fileName, platform::Error* outError);

private:
    void removeObject(TDOObject* object, const QString& key);
    bool fail(int code, const QString& fileName, const QString& detail, platform::Error* outError) const;
    bool convert(const TDOObject* object, const QString& key, const QVariant& value, const QString& fileName,
                 int* outIndex, QVariant* outValue, platform::Error* outError) const;
    VLMEditingContext* context_;
    QSet<QString> deleted_; // "Entity/identifier" of objects a transaction deleted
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
