#pragma once
// What the model's fuzz targets share: a loading context as the store makes
// one, and the check that a loaded database survives what the store does with
// it next.

#include "FuzzSupport.h"

#include "VellocModel/Store/VLMSnapshotCache.h"
#include "VellocModel/Store/VLMTransaction.h"
#include "VellocModel/Store/VLMTransactionReplay.h"
#include "VellocModel/TesselDataObjects/TDOEntity.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Fetching/VLMFetchPredicates.h"
#include "VellocModel/Objects/VLMKeys.h"

#include <QDateTime>

#include <memory>
#include <vector>

namespace fuzz {

// A fixed "now", so that the values that depend on the time are reproducible.
inline QDateTime fixedNow()
{
    return QDateTime(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC);
}

// A fresh context that is loading, set up as the store sets up its own.
inline std::unique_ptr<VLMEditingContext> loadingContext()
{
    auto context = std::make_unique<VLMEditingContext>();
    context->setClock(fixedNow);
    context->setSchedulesTimeBoundaries(false);
    context->beginLoading();
    return context;
}

// How many objects a loaded context holds, for VELLOC_FUZZ_VERBOSE.
inline QString objectCount(const VLMEditingContext* context)
{
    size_t n = 0;
    for (const auto& entity : context->model()->entities())
        n += context->registeredObjectCount(entity->name());
    return QString::number(n);
}

// A string's UTF-16 code units, for reports.
inline QByteArray codeUnits(const QString& s)
{
    QByteArray out;
    for (QChar c : s)
        out += QByteArray::number(c.unicode(), 16).rightJustified(4, '0') + ' ';
    return out.trimmed();
}

// Searches every action, folder and tag by name and note with a term that
// reads their whole texts (ASCII and not), through the folded text they hold.
inline void searchEverything(VLMEditingContext* context)
{
    const TDOPredicatePtr predicates[] = {VLMSearchPredicate(QStringLiteral("zq"), VLMSearchOptionIncludeNotes),
                                          VLMSearchPredicate(QStringLiteral("\u00e9t\u03b1"), VLMSearchOptionIncludeNotes)};
    size_t found = 0;
    for (const QString& entity : {VLMTaskEntityName, VLMFolderEntityName, VLMContextEntityName})
        for (TDOObject* o : context->registeredObjects(entity))
            for (const TDOPredicatePtr& predicate : predicates)
                found += predicate->evaluateWithObject(o);
    note("searched, found:", QString::number(found));
}

// A database that opened (from transactions or from the cache) is compacted
// into one transaction and written as a cache later on: both must read back,
// or the next open fails or rebuilds for nothing.
inline void checkRewritten(VLMEditingContext* loaded)
{
    VLMTransaction compacted;
    compacted.identifier = QStringLiteral("compacted00");
    compacted.date = fixedNow();
    compacted.client = QStringLiteral("fuzz");
    compacted.operations = VLMInsertOperationsForContext(loaded);
    VLMTransaction reread;
    platform::Error error;
    if (!VLMTransactionCoding::decode(VLMTransactionCoding::encode(compacted, true), QStringLiteral("compacted.vltx"),
                                      &reread, &error)) {
        std::fprintf(stderr, "velloc-fuzz: %s\n", qPrintable(error.debugDescription()));
        fail("the compaction of a loaded database does not decode");
    }
    // Every object keeps its identity and every value reads back unchanged
    // (written again, the transaction is the same bytes).
    if (reread.operations.size() != compacted.operations.size())
        fail("the compaction of a loaded database reads back with another number of objects");
    for (size_t i = 0; i < compacted.operations.size(); ++i)
        if (reread.operations[i].identifier != compacted.operations[i].identifier
            || reread.operations[i].entityName != compacted.operations[i].entityName) {
            std::fprintf(stderr, "velloc-fuzz: %s %s written, %s %s read\n", qPrintable(compacted.operations[i].entityName),
                         codeUnits(compacted.operations[i].identifier).constData(), qPrintable(reread.operations[i].entityName),
                         codeUnits(reread.operations[i].identifier).constData());
            fail("the compaction of a loaded database changes an object's identifier");
        }
    if (VLMTransactionCoding::encode(reread, false) != VLMTransactionCoding::encode(compacted, false))
        fail("the compaction of a loaded database does not read back as written");
    {
        std::unique_ptr<VLMEditingContext> context = loadingContext();
        VLMTransactionReplayer replayer(context.get());
        if (!replayer.apply(reread, QStringLiteral("compacted.vltx"), &error)) {
            std::fprintf(stderr, "velloc-fuzz: %s\n", qPrintable(error.debugDescription()));
            fail("the compaction of a loaded database does not replay");
        }
        context->endLoading();
    }

    const std::vector<VLMSnapshotTransaction> covered{{compacted.identifier, QStringLiteral("compacted.vltx"), {}, {}}};
    const QByteArray snapshot = VLMEncodeSnapshot(loaded, covered);
    std::vector<VLMSnapshotTransaction> header;
    if (!VLMDecodeSnapshotHeader(snapshot, &header) || header.size() != 1)
        fail("the cache of a loaded database has an unreadable header");
    std::unique_ptr<VLMEditingContext> context = loadingContext();
    if (!VLMDecodeSnapshot(snapshot, context.get(), true))
        fail("the cache of a loaded database does not decode");
    context->endLoading();
}

} // namespace fuzz
