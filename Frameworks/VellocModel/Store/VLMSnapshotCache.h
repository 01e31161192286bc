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
// the 64-bit XXH3 hash of its bytes (as on disk, compressed or not). It guards
// against damage, not forgery, and costs next to nothing beside reading.
struct VLMFileChecksum {
    qint64 size = 0;
    quint64 hash = 0;
    bool operator==(const VLMFileChecksum&) const = default;
};
VLMFileChecksum VLMChecksumOfFileBytes(const QByteArray& bytes);
VLMFileChecksum VLMChecksumOfBytes(const char* bytes, qsizetype size);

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
// Reads the transactions a snapshot covers (and checks the snapshot's layout
// and header are intact, and that the covered set is a whole graph: no
// identifier twice, every parent covered).
bool VLMDecodeSnapshotHeader(const QByteArray& data, std::vector<VLMSnapshotTransaction>* covered);
// Loads a snapshot into a context that is loading; false on anything unexpected
// (the context must then be discarded). Each part's checksum is checked as the
// part is read. `checked`: VLMDecodeSnapshotHeader already accepted these very
// bytes (their header is not summed again).
bool VLMDecodeSnapshot(const QByteArray& data, VLMEditingContext* context, bool checked = false);
// Recomputes the checksums of a snapshot (for the fuzzer and the tests: a
// changed byte then reaches the decoder instead of failing a checksum): the
// header's and the derived values' whenever the preamble reads, each
// segment's where the segment table reads too. False, with nothing changed,
// when the preamble does not read.
bool VLMResealSnapshot(QByteArray* data);

// The bytes of a snapshot: held in memory, or in a file that is read piece by
// piece where each piece is needed (never the whole file at once, so opening
// a large database does not hold its cache twice).
class VLMSnapshotBytes {
public:
    VLMSnapshotBytes() = default;
    explicit VLMSnapshotBytes(QByteArray bytes);
    ~VLMSnapshotBytes();
    VLMSnapshotBytes(const VLMSnapshotBytes&) = delete;
    VLMSnapshotBytes& operator=(const VLMSnapshotBytes&) = delete;

    // A regular file only (no final link followed, a FIFO never blocks), of
    // at most `limit` bytes, as platform::RegularFile reads one.
    bool openFile(const QString& path, qint64 limit);
    qint64 size() const { return size_; }
    // The `length` bytes at `offset`: where they are held, or read into
    // `buffer`; nullptr when they are not all there (a file cut short meanwhile).
    const char* read(qint64 offset, qint64 length, std::vector<char>* buffer) const;

private:
    QByteArray bytes_;
    int fd_ = -1;
    qint64 size_ = 0;
};

// Reads a snapshot: first its header (the covered transactions), then, when
// the store still wants it, the objects. The bytes must outlive the reader.
class VLMSnapshotReader {
public:
    explicit VLMSnapshotReader(const VLMSnapshotBytes& bytes) : bytes_(bytes) {}
    bool readHeader(std::vector<VLMSnapshotTransaction>* covered);
    // After readHeader; see VLMDecodeSnapshot.
    bool decode(VLMEditingContext* context);

private:
    const VLMSnapshotBytes& bytes_;
    std::vector<char> headerBuffer_;
    const char* header_ = nullptr;
    qint64 headerLength_ = 0;
    qint64 afterCovered_ = 0; // where the schema begins in the header
    qint64 summariesLength_ = 0;
    quint64 summariesHash_ = 0;
    bool headerRead_ = false;
};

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
