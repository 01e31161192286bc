#pragma once
// The cache beside the transactions: a binary snapshot of every object as of
// a set of transactions, so opening need not replay them. It is derived data:
// anything wrong with it (damage, another model version, a length or value out
// of range) makes the reader refuse it and the store rebuild from the
// transactions. The decoders take arbitrary bytes: whatever they hold, they
// answer false rather than read, allocate or compute beyond what the bytes hold.

#include <QByteArray>
#include <QStringList>

#include <atomic>
#include <thread>
#include <vector>

class VLMEditingContext;

// What a transaction file held when the store wrote or read it: its size and
// the CRC-32 of its bytes (as on disk, compressed or not).
struct VLMFileChecksum {
    qint64 size = 0;
    quint32 crc = 0;
    bool operator==(const VLMFileChecksum&) const = default;
};
VLMFileChecksum VLMChecksumOfFileBytes(const QByteArray& bytes);

// A transaction the snapshot includes, with what its file held: a file whose
// bytes changed since (damaged, replaced) makes the cache stale.
struct VLMSnapshotTransaction {
    QString identifier;
    QString fileName;
    VLMFileChecksum file;
    QStringList parents;
};

// The saved state of `context` (which must have no unsaved changes), as of
// `covered`, with its derived values (brought up to date first).
QByteArray VLMEncodeSnapshot(VLMEditingContext* context, const std::vector<VLMSnapshotTransaction>& covered);
// Reads the transactions a snapshot covers (and checks the whole snapshot is
// intact, and that the covered set is a whole graph: no identifier twice,
// every parent covered).
bool VLMDecodeSnapshotHeader(const QByteArray& data, std::vector<VLMSnapshotTransaction>* covered);
// Loads a snapshot into a context that is loading; false on anything unexpected
// (the context must then be discarded).
// `checked`: VLMDecodeSnapshotHeader already accepted these very bytes.
bool VLMDecodeSnapshot(const QByteArray& data, VLMEditingContext* context, bool checked = false);

// Checks on a few worker threads that each covered file still holds the bytes
// the snapshot was made from, while the caller goes on (decoding the snapshot).
// Files are read through VLMPackage::readFile (regular files only, `limit`).
// The destructor stops and waits for the workers.
class VLMCoveredFileCheck {
public:
    // `paths[i]` is the file of `covered[i]`.
    VLMCoveredFileCheck(const std::vector<VLMSnapshotTransaction>& covered, const QStringList& paths, qint64 limit);
    ~VLMCoveredFileCheck();
    VLMCoveredFileCheck(const VLMCoveredFileCheck&) = delete;
    VLMCoveredFileCheck& operator=(const VLMCoveredFileCheck&) = delete;

    // Waits for the workers: true when every file matched. Otherwise
    // `mismatched` names the files that are gone, unreadable or changed.
    bool wait(QStringList* mismatched = nullptr);

private:
    void work();

    struct File {
        QString path;
        VLMFileChecksum expected;
    };
    enum Result : char { Unchecked, Matched, Changed };
    std::vector<File> files_;
    std::vector<Result> results_; // each written by the one worker that took the file
    qint64 limit_;
    std::atomic<size_t> next_{0};
    std::atomic<bool> stop_{false};
    std::vector<std::thread> workers_;
    bool joined_ = false;
};
