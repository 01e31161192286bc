#pragma once
// The cache beside the transactions: a binary snapshot of every object as of
// a set of transactions, so opening need not replay them. It is derived data:
// anything wrong with it (damage, another model version) makes the reader
// refuse it and the store rebuild from the transactions.

#include <QByteArray>
#include <QStringList>

class VLMEditingContext;

// A transaction the snapshot includes, with what its file looked like: a file
// changed since (damaged, replaced) makes the cache stale.
struct VLMSnapshotTransaction {
    QString identifier;
    QString fileName;
    qint64 size = 0;
    qint64 modified = 0; // nanoseconds
    QStringList parents;
};

// The saved state of `context` (which must have no unsaved changes), as of
// `covered`, with its derived values (brought up to date first).
QByteArray VLMEncodeSnapshot(VLMEditingContext* context, const std::vector<VLMSnapshotTransaction>& covered);
// Reads the transactions a snapshot covers (and checks the whole snapshot is intact).
bool VLMDecodeSnapshotHeader(const QByteArray& data, std::vector<VLMSnapshotTransaction>* covered);
// Loads a snapshot into a context that is loading; false on anything unexpected
// (the context must then be discarded).
// `checked`: VLMDecodeSnapshotHeader already accepted these very bytes.
bool VLMDecodeSnapshot(const QByteArray& data, VLMEditingContext* context, bool checked = false);
// The size and modification time of a file (false when it cannot be read).
bool VLMFileSignature(const QString& path, qint64* size, qint64* modified);
