#include "VellocModel/Store/VLMSnapshotCache.h"
#include "Platform/WorkerThreads.h"

#include "VellocModel/Store/VLMJobs.h"
#include "VellocModel/Store/VLMLoadedSearchText.h"
#include "VellocModel/Store/VLMPackage.h"
#include "VellocModel/Store/VLMTextBlock.h"
#include "VellocModel/Store/VLMTransaction.h"
#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/EditingContext/VLMDerivedValues.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Objects/VLMFolder.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Objects/VLMModel.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Objects/VLMTask.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QTimeZone>

#include <algorithm>
#include <optional>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>
#include <xxhash.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
const char magic[8] = {'V', 'L', 'M', 'C', 'A', 'C', 'H', 'E'};
// 3: a checksum of each covered file instead of its modification time, and
// property lists in our own bounded encoding. 4: hierarchical names rebuilt
// from the names, no longer stored. 5: laid out to be read in pieces: a
// preamble with the length and hash of the header and of the derived values,
// the objects' values in segments, each with its own length and hash, so that
// each decoding thread reads, checks and decodes its own segments without the
// whole file in memory; XXH3 in place of CRC-32.
// 6: strings as Latin-1 where they fit, and the folded text for search of
// each name and note of actions, folders and tags beside it (see writeFolded).
// 7: each segment's entry counts the UTF-16 code units its strings take
// (each with its terminating zero), so the decoder puts them in one block.
constexpr quint32 formatVersion = 7;
constexpr quint32 noObject = 0xFFFFFFFFu;

// The preamble: magic, version, a zero word, then the header's length and
// hash and the derived values' length and hash. The header follows, then the
// segments, then the derived values, and nothing else.
constexpr qint64 preambleSize = 8 + 4 + 4 + 8 + 8 + 8 + 8;
// A segment closes once its values reach this size: small enough that a
// thread's buffer stays small, large enough that there are few of them.
constexpr qsizetype segmentBytes = qsizetype(256) << 10;

// The dates a transaction can hold (years 1 to 9999, UTC); derived times may
// lie a little beyond (a due-soon boundary is the start of a following day).
const qint64 earliestDate = QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
const qint64 latestDate = QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999), Qt::UTC).toMSecsSinceEpoch();
constexpr qint64 derivedTimeMargin = qint64(2) * 86400 * 1000;

bool isStoredDate(qint64 ms) { return ms >= earliestDate && ms <= latestDate; }
bool isDerivedTime(qint64 ms)
{
    return ms == VLMNoTime || (ms >= earliestDate - derivedTimeMargin && ms <= latestDate + derivedTimeMargin);
}

// As deep as a transaction's property list may nest.
const int maximumPlistDepth = VLMTransactionLimits{}.maximumPropertyListDepth;

class Writer {
public:
    void u8(quint8 v) { bytes.append(char(v)); }
    void u32(quint32 v) { bytes.append(reinterpret_cast<const char*>(&v), 4); }
    void i64(qint64 v) { bytes.append(reinterpret_cast<const char*>(&v), 8); }
    void u64(quint64 v) { bytes.append(reinterpret_cast<const char*>(&v), 8); }
    void f64(double v) { bytes.append(reinterpret_cast<const char*>(&v), 8); }
    void str(const QString& s)
    {
        u32(quint32(s.size()));
        bytes.append(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
    }
    void blob(const QByteArray& b)
    {
        u32(quint32(b.size()));
        bytes.append(b);
    }
    // A value's text: one byte a character when every one fits Latin-1 (the
    // length's top bit says so), else UTF-16. Names and notes are nearly
    // always Latin-1: the file is a third smaller, and reading it cheaper.
    void text(const QString& s)
    {
        const char16_t* in = reinterpret_cast<const char16_t*>(s.constData());
        const qsizetype n = s.size();
        if (n)
            textUnits += n + 1;
        bool latin1 = true;
        for (qsizetype i = 0; i < n && latin1; ++i)
            latin1 = in[i] < 0x100;
        if (!latin1) {
            str(s);
            return;
        }
        u32(quint32(n) | latin1Flag);
        const qsizetype at = bytes.size();
        bytes.resize(at + n);
        char* out = bytes.data() + at;
        for (qsizetype i = 0; i < n; ++i)
            out[i] = char(in[i]);
    }
    static constexpr quint32 latin1Flag = 0x80000000u;
    QByteArray bytes;
    qint64 textUnits = 0; // of the texts written so far (see VLMTextBlock)
};

// Latin-1 bytes widened to UTF-16, sixteen at a time.
void widenLatin1(const char* in, qsizetype n, char16_t* out)
{
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(bytes, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_unpackhi_epi8(bytes, zero));
    }
#endif
    for (; i < n; ++i)
        out[i] = char16_t(static_cast<unsigned char>(in[i]));
}

// How the folded text for search of a name or note follows its text.
enum FoldedKind : quint8 {
    FoldedASCII = 0, // the text is ASCII, folded by lower-casing it (nothing follows; the reader checks it is ASCII)
    FoldedSame = 1,  // the folded text is the text itself
    FoldedOwn = 2,   // the folded text follows, as a text
};

// Every read is checked against the bytes left: a length or count that does
// not fit makes the reader fail (and read nothing more) instead of reading or
// allocating beyond them.
class Reader {
public:
    explicit Reader(const QByteArray& b) : p_(b.constData()), end_(b.constData() + b.size()) {}
    Reader(const char* from, const char* to) : p_(from), end_(to) {}
    const char* position() const { return p_; }
    qsizetype remaining() const { return end_ - p_; }
    bool ok() const { return ok_; }
    bool has(qsizetype n)
    {
        if (end_ - p_ < n)
            ok_ = false;
        return ok_;
    }
    quint8 u8() { return has(1) ? quint8(*p_++) : 0; }
    quint32 u32() { quint32 v = 0; if (has(4)) { std::memcpy(&v, p_, 4); p_ += 4; } return v; }
    qint64 i64() { qint64 v = 0; if (has(8)) { std::memcpy(&v, p_, 8); p_ += 8; } return v; }
    quint64 u64() { quint64 v = 0; if (has(8)) { std::memcpy(&v, p_, 8); p_ += 8; } return v; }
    double f64() { double v = 0; if (has(8)) { std::memcpy(&v, p_, 8); p_ += 8; } return v; }
    bool boolean()
    {
        const quint8 v = u8();
        if (v > 1)
            ok_ = false;
        return v == 1;
    }
    // A count of items each taking at least `minimumBytes`: more than the rest could hold fails.
    quint32 count(qsizetype minimumBytes)
    {
        const quint32 n = u32();
        if (ok_ && qsizetype(n) > remaining() / minimumBytes)
            ok_ = false;
        return ok_ ? n : 0;
    }
    QString str() { const quint32 n = u32(); return ok_ ? strOfLength(n) : QString(); }
    QString strOfLength(quint32 n)
    {
        if (!has(qsizetype(n) * 2))
            return {};
        QString s(reinterpret_cast<const QChar*>(p_), qsizetype(n));
        p_ += qsizetype(n) * 2;
        return s;
    }
    // A value's text as Writer::text writes it; `*ascii` (when asked) whether
    // it is all ASCII, which only Latin-1 text can be.
    // With a `block`, a text that is not empty goes into it (and one that
    // does not fit fails the reader).
    QString text(bool* ascii, VLMTextBlock* block = nullptr)
    {
        const quint32 word = u32();
        if (!(word & Writer::latin1Flag)) {
            if (ascii)
                *ascii = false;
            if (!ok_ || !block || word == 0)
                return ok_ ? strOfLength(word) : QString();
            if (!has(qsizetype(word) * 2))
                return {};
            char16_t* at = block->place(qsizetype(word));
            if (!at) {
                ok_ = false;
                return {};
            }
            std::memcpy(at, p_, size_t(word) * 2);
            p_ += qsizetype(word) * 2;
            return block->string(at, qsizetype(word));
        }
        const qsizetype n = qsizetype(word & ~Writer::latin1Flag);
        if (!has(n))
            return {};
        if (ascii) {
            unsigned char high = 0;
            for (qsizetype i = 0; i < n; ++i)
                high |= static_cast<unsigned char>(p_[i]);
            *ascii = high < 0x80;
        }
        if (!block || n == 0) {
            QString s = QString::fromLatin1(p_, n);
            p_ += n;
            return s;
        }
        char16_t* at = block->place(n);
        if (!at) {
            ok_ = false;
            return {};
        }
        widenLatin1(p_, n, at);
        p_ += n;
        return block->string(at, n);
    }
    void skipString()
    {
        const quint32 n = u32();
        if (has(qsizetype(n) * 2))
            p_ += qsizetype(n) * 2;
    }
    // The bytes of a length-prefixed block, as a reader of their own.
    Reader block()
    {
        const quint32 n = u32();
        if (!has(n))
            return Reader(end_, end_, false);
        Reader inner(p_, p_ + n);
        p_ += n;
        return inner;
    }
    void skipBlob()
    {
        const quint32 n = u32();
        if (has(n))
            p_ += n;
    }
    QByteArray blob()
    {
        const quint32 n = u32();
        if (!has(n))
            return {};
        QByteArray b(p_, qsizetype(n));
        p_ += n;
        return b;
    }
    bool atEnd() const { return p_ == end_; }
    void fail() { ok_ = false; }

private:
    Reader(const char* from, const char* to, bool ok) : p_(from), end_(to), ok_(ok) {}
    const char* p_;
    const char* end_;
    bool ok_ = true;
};

// XXH3 runs at the speed of memory: one pass, no threads needed.
quint64 hashOf(const char* bytes, qsizetype size)
{
    return quint64(XXH3_64bits(bytes, size_t(size)));
}

// ---- property-list values ----
// Written as a transaction writes them (a hash as a dictionary, string lists
// as arrays, every integer as 64 bits, anything else as its text), so a value
// read from the cache is the one a rebuild reads from the transaction.
enum PlistTag : quint8 { PlistDict = 1, PlistArray, PlistFalse, PlistTrue, PlistInteger, PlistReal, PlistDate, PlistData, PlistString };

void writePlist(Writer& w, const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        QVariantMap m;
        if (v.metaType().id() == QMetaType::QVariantHash) {
            const QVariantHash h = v.toHash();
            for (auto it = h.begin(); it != h.end(); ++it)
                m.insert(it.key(), *it);
        } else {
            m = v.toMap();
        }
        w.u8(PlistDict);
        w.u32(quint32(m.size()));
        for (auto it = m.begin(); it != m.end(); ++it) {
            w.str(it.key());
            writePlist(w, *it);
        }
        break;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        const QVariantList l = v.toList();
        w.u8(PlistArray);
        w.u32(quint32(l.size()));
        for (const QVariant& e : l)
            writePlist(w, e);
        break;
    }
    case QMetaType::Bool:
        w.u8(v.toBool() ? PlistTrue : PlistFalse);
        break;
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::Short:
    case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULongLong: case QMetaType::ULong:
        w.u8(PlistInteger);
        w.i64(v.toLongLong());
        break;
    case QMetaType::Double: case QMetaType::Float:
        w.u8(PlistReal);
        w.f64(v.toDouble());
        break;
    case QMetaType::QDateTime: {
        // A date no transaction can hold is written out of range: reading it refuses the cache.
        const QDateTime d = v.toDateTime();
        w.u8(PlistDate);
        w.i64(d.isValid() ? d.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min());
        break;
    }
    case QMetaType::QByteArray:
        w.u8(PlistData);
        w.blob(v.toByteArray());
        break;
    default:
        w.u8(PlistString);
        w.str(v.toString());
        break;
    }
}

bool readPlist(Reader& r, QVariant* out, int depth = 0)
{
    if (depth > maximumPlistDepth)
        return false;
    switch (r.u8()) {
    case PlistDict: {
        // Each entry: a key's length, a tag.
        const quint32 n = r.count(5);
        QVariantMap m;
        for (quint32 i = 0; i < n && r.ok(); ++i) {
            const QString key = r.str();
            QVariant v;
            if (!readPlist(r, &v, depth + 1))
                return false;
            m.insert(key, v);
        }
        *out = m;
        break;
    }
    case PlistArray: {
        const quint32 n = r.count(1);
        QVariantList l;
        l.reserve(qsizetype(n));
        for (quint32 i = 0; i < n && r.ok(); ++i) {
            QVariant v;
            if (!readPlist(r, &v, depth + 1))
                return false;
            l.append(std::move(v));
        }
        *out = l;
        break;
    }
    case PlistFalse: *out = false; break;
    case PlistTrue: *out = true; break;
    case PlistInteger: *out = QVariant::fromValue(r.i64()); break;
    case PlistReal: *out = r.f64(); break;
    case PlistDate: {
        const qint64 ms = r.i64();
        if (!isStoredDate(ms))
            return false;
        *out = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
        break;
    }
    case PlistData: *out = r.blob(); break;
    case PlistString: *out = r.str(); break;
    default: return false;
    }
    return r.ok();
}
} // namespace

VLMFileChecksum VLMChecksumOfBytes(const char* bytes, qsizetype size)
{
    return VLMFileChecksum{qint64(size), hashOf(bytes, size)};
}

VLMFileChecksum VLMChecksumOfFileBytes(const QByteArray& bytes)
{
    return VLMChecksumOfBytes(bytes.constData(), bytes.size());
}

// The derived values as of the snapshot, so that opening need not compute
// them all again. They hold only together with the time they were computed
// at, the local time zone (due soon counts whole local days) and each action's
// next time boundary; endLoading() recomputes what time has changed since.
// Hierarchical names are not written: each would repeat the names of all its
// ancestors (a long folder name once for every folder and project below it);
// they are rebuilt from the names, sharing their text.
struct VLMSnapshotSummaries {
    static void write(Writer& w, VLMEditingContext* context, const std::vector<std::pair<quint8, TDOObject*>>& objects,
                      const QHash<const TDOObject*, quint32>& ordinals)
    {
        w.i64(context->now().toMSecsSinceEpoch());
        w.blob(QTimeZone::systemTimeZoneId());
        for (const auto& [e, o] : objects) {
            const QString& entity = o->entityName();
            if (entity == VLMTaskEntityName) {
                const auto* t = static_cast<const VLMTask*>(o);
                const VLMTask::Summary& s = t->summary_;
                w.i64(s.effectiveDateToStart);
                w.i64(s.effectiveDateDue);
                w.i64(s.effectiveDatePlanned);
                w.i64(s.effectiveDateCompleted);
                w.i64(s.effectiveDateHidden);
                w.i64(t->timeBoundary_);
                w.u32(quint32(s.childrenCount));
                w.u32(quint32(s.childrenCountAvailable));
                w.u32(quint32(s.childrenCountCompleted));
                w.u8(s.effectiveStatus);
                w.u8(s.flaggedState);
                w.u8(quint8(s.effectiveInInbox | s.blocked << 1 | s.blockedByFutureStartDate << 2 | s.dueSoon << 3
                            | s.overdue << 4 | s.nextTaskOfProjectInfo << 5 | !s.hierarchicalName.isNull() << 6));
            } else if (entity == VLMProjectInfoEntityName) {
                const VLMProjectInfo::Summary& s = static_cast<const VLMProjectInfo*>(o)->summary_;
                w.u32(s.nextTask ? ordinals.value(s.nextTask, noObject) : noObject);
                w.u32(quint32(s.numberOfAvailableTasks));
                w.u32(quint32(s.numberOfDueSoonTasks));
                w.u32(quint32(s.numberOfOverdueTasks));
                w.i64(s.folderEffectiveDateHidden);
                w.u8(s.effectiveStatus);
            } else if (entity == VLMFolderEntityName) {
                const VLMFolder::Summary& s = static_cast<const VLMFolder*>(o)->summary_;
                w.i64(s.effectiveDateHidden);
                w.u32(quint32(s.childrenCount));
                w.u32(quint32(s.numberOfDueSoonTasks));
                w.u32(quint32(s.numberOfOverdueTasks));
            } else if (entity == VLMContextEntityName) {
                const VLMContext::Summary& s = static_cast<const VLMContext*>(o)->summary_;
                w.u8(s.effectiveStatus);
                for (int n : {s.childrenCount, s.availableTaskCount, s.remainingTaskCount, s.localNumberOfDueSoonTasks,
                              s.localNumberOfOverdueTasks, s.totalNumberOfDueSoonTasks, s.totalNumberOfOverdueTasks})
                    w.u32(quint32(n));
            }
        }
    }

    // False when the snapshot is damaged; `*usable` false when its values do
    // not hold now (another time zone, a clock set back): they are then computed.
    // Every value is checked whether or not it is used: times within the
    // dates a database can hold, counts no larger than the objects, statuses
    // in range and agreeing with what the computation makes of the dates.
    // The bytes of one object's record, by its entity: the same for every object of it.
    static qsizetype recordSize(const QString& entity)
    {
        if (entity == VLMTaskEntityName)
            return 6 * 8 + 3 * 4 + 3;
        if (entity == VLMProjectInfoEntityName)
            return 4 + 3 * 4 + 8 + 1;
        if (entity == VLMFolderEntityName)
            return 8 + 3 * 4;
        if (entity == VLMContextEntityName)
            return 1 + 7 * 4;
        return 0;
    }

    // When they were computed, and whether they hold now.
    static bool readHead(Reader& r, VLMEditingContext* context, bool* usable)
    {
        const qint64 computedAt = r.i64();
        const QByteArray zone = r.blob();
        if (!r.ok() || computedAt == VLMNoTime || !isDerivedTime(computedAt))
            return false;
        *usable = zone == QTimeZone::systemTimeZoneId() && context->now().toMSecsSinceEpoch() >= computedAt;
        return true;
    }

    // The records of `objects[from, to)`, which fill `r` exactly; they touch
    // those objects only (and read others), so ranges may be read on several threads.
    struct Found {
        std::vector<std::pair<VLMTask*, VLMTime>> boundaries;
        std::vector<VLMTask*> nextTasks;
    };
    static bool readRecords(Reader& r, VLMEditingContext* context, const std::vector<TDOObject*>& objects, size_t from,
                            size_t to, bool use, Found* found)
    {
        const bool* usable = &use;
        const TDOEntity* taskEntity = context->model()->entityNamed(VLMTaskEntityName);
        const TDOEntity* projectEntity = context->model()->entityNamed(VLMProjectInfoEntityName);
        const TDOEntity* folderEntity = context->model()->entityNamed(VLMFolderEntityName);
        const TDOEntity* tagEntity = context->model()->entityNamed(VLMContextEntityName);
        auto count = [&r, limit = objects.size()] {
            const quint32 n = r.u32();
            if (n > limit)
                r.fail();
            return int(n);
        };
        auto status = [&r](quint8 max) {
            const quint8 v = r.u8();
            if (v > max)
                r.fail();
            return v;
        };
        auto time = [&r] {
            const qint64 v = r.i64();
            if (!isDerivedTime(v))
                r.fail();
            return v;
        };
        auto& boundaries = found->boundaries;
        auto& nextTasks = found->nextTasks;
        for (size_t i = from; i < to; ++i) {
            TDOObject* o = objects[i];
            if (!r.ok())
                return false;
            const TDOEntity* entity = o->entity();
            if (entity == taskEntity) {
                auto* t = static_cast<VLMTask*>(o);
                VLMTask::Summary s;
                s.effectiveDateToStart = time();
                s.effectiveDateDue = time();
                s.effectiveDatePlanned = time();
                s.effectiveDateCompleted = time();
                s.effectiveDateHidden = time();
                const VLMTime boundary = time();
                s.childrenCount = count();
                s.childrenCountAvailable = count();
                s.childrenCountCompleted = count();
                s.effectiveStatus = status(VLMTask::StatusDropped);
                s.flaggedState = status(2);
                const quint8 bits = r.u8();
                s.effectiveInInbox = bits & 1;
                s.blocked = bits & 2;
                s.blockedByFutureStartDate = bits & 4;
                s.dueSoon = bits & 8;
                s.overdue = bits & 16;
                s.nextTaskOfProjectInfo = bits & 32;
                // Only a project's root action has a hierarchical name of its own.
                if (bool(bits & 64) != (!t->parent() && t->projectInfo()) || bits & 128 || !consistent(s))
                    return false;
                if (*usable) {
                    t->summary_ = std::move(s);
                    if (boundary != VLMNoTime)
                        boundaries.emplace_back(t, boundary);
                }
            } else if (entity == projectEntity) {
                VLMProjectInfo::Summary s;
                const quint32 next = r.u32();
                if (next != noObject) {
                    if (next >= objects.size() || objects[next]->entity() != taskEntity)
                        return false;
                    s.nextTask = static_cast<VLMTask*>(objects[next]);
                    nextTasks.push_back(s.nextTask);
                }
                s.numberOfAvailableTasks = count();
                s.numberOfDueSoonTasks = count();
                s.numberOfOverdueTasks = count();
                s.folderEffectiveDateHidden = time();
                s.effectiveStatus = status(VLMTask::StatusDropped);
                // A next action is one of the available ones.
                if (s.nextTask && s.numberOfAvailableTasks == 0)
                    return false;
                if (*usable)
                    static_cast<VLMProjectInfo*>(o)->summary_ = s;
            } else if (entity == folderEntity) {
                VLMFolder::Summary s;
                s.effectiveDateHidden = time();
                s.childrenCount = count();
                s.numberOfDueSoonTasks = count();
                s.numberOfOverdueTasks = count();
                if (*usable)
                    static_cast<VLMFolder*>(o)->summary_ = std::move(s);
            } else if (entity == tagEntity) {
                VLMContext::Summary s;
                s.effectiveStatus = status(VLMTask::StatusDropped);
                for (int* n : {&s.childrenCount, &s.availableTaskCount, &s.remainingTaskCount, &s.localNumberOfDueSoonTasks,
                               &s.localNumberOfOverdueTasks, &s.totalNumberOfDueSoonTasks, &s.totalNumberOfOverdueTasks})
                    *n = count();
                if (*usable)
                    static_cast<VLMContext*>(o)->summary_ = std::move(s);
            }
        }
        return r.ok() && r.atEnd();
    }

    // After every record: what holds between objects, and what is kept beside them.
    static bool finish(VLMEditingContext* context, std::vector<Found>& found, bool usable)
    {
        if (usable) {
            auto of = [&](const QString& name) { return context->registeredObjects(name); };
            // A project's next action knows it is one.
            std::vector<std::pair<VLMTask*, VLMTime>> boundaries;
            for (Found& f : found) {
                for (const VLMTask* t : f.nextTasks)
                    if (!t->summary_.nextTaskOfProjectInfo)
                        return false;
                boundaries.insert(boundaries.end(), f.boundaries.begin(), f.boundaries.end());
                f = Found();
            }
            // Sorted, the boundaries go in at the end of the map one after another.
            std::sort(boundaries.begin(), boundaries.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
            auto& boundaryMap = context->derivedValues_->timeBoundaries_;
            for (const auto& [t, b] : boundaries) {
                t->timeBoundary_ = b;
                boundaryMap.emplace_hint(boundaryMap.end(), b, t);
            }
            restoreHierarchicalNames(of(VLMFolderEntityName), of(VLMContextEntityName), of(VLMProjectInfoEntityName));
            context->summariesRestored_ = true;
        }
        return true;
    }

    // Parents before children (the references are known to have no cycles).
    template <typename T>
    static void restoreHierarchicalName(T* object)
    {
        std::vector<T*> chain;
        for (T* o = object; o && o->summary_.hierarchicalName.isNull(); o = o->parent())
            chain.push_back(o);
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            T* parent = (*it)->parent();
            (*it)->summary_.hierarchicalName = parent ? parent->summary_.hierarchicalName.appending((*it)->name())
                                                      : VLMHierarchicalName{{(*it)->name()}};
        }
    }

    // Folders and tags from their parents; a project's root action from its
    // folder (each project information names its root action).
    static void restoreHierarchicalNames(const std::vector<TDOObject*>& folders, const std::vector<TDOObject*>& tags,
                                         const std::vector<TDOObject*>& infos)
    {
        for (TDOObject* o : folders)
            restoreHierarchicalName(static_cast<VLMFolder*>(o));
        for (TDOObject* o : tags)
            restoreHierarchicalName(static_cast<VLMContext*>(o));
        for (TDOObject* o : infos) {
            auto* info = static_cast<VLMProjectInfo*>(o);
            VLMTask* t = info->task();
            if (!t || t->parent() || t->projectInfo() != info)
                continue;
            const VLMFolder* folder = info->folder();
            t->summary_.hierarchicalName = folder ? folder->summary_.hierarchicalName.appending(t->name())
                                                  : VLMHierarchicalName{{t->name()}};
        }
    }

    // What the computation of an action's values always makes of its dates.
    static bool consistent(const VLMTask::Summary& s)
    {
        const bool remaining = s.effectiveDateCompleted == VLMNoTime && s.effectiveDateHidden == VLMNoTime;
        const bool statusAgrees = s.effectiveDateHidden != VLMNoTime ? s.effectiveStatus == VLMTask::StatusDropped
                                : s.effectiveDateCompleted != VLMNoTime ? s.effectiveStatus == VLMTask::StatusDone
                                : s.effectiveStatus == VLMTask::StatusActive || s.effectiveStatus == VLMTask::StatusOnHold;
        return statusAgrees && !(s.dueSoon && s.overdue)
            && ((remaining && s.effectiveDateDue != VLMNoTime) || !(s.dueSoon || s.overdue))
            && (s.effectiveDateToStart != VLMNoTime || !s.blockedByFutureStartDate)
            && (s.blocked || !s.blockedByFutureStartDate)
            && s.childrenCountAvailable <= s.childrenCount && s.childrenCountCompleted <= s.childrenCount;
    }
};

namespace {
// The objects whose name and note are searched: actions, folders and tags.
bool isNamedEntity(const TDOEntity* entity)
{
    static const TDOEntity* const task = VLMModel().entityNamed(VLMTaskEntityName);
    static const TDOEntity* const folder = VLMModel().entityNamed(VLMFolderEntityName);
    static const TDOEntity* const tag = VLMModel().entityNamed(VLMContextEntityName);
    return entity == task || entity == folder || entity == tag;
}

// After a name's or note's text: how it folds for search (FoldedKind), so
// opening need not fold every text again. ASCII text (nearly all) costs one
// byte; other text its folded form only where that differs from the text.
void writeFolded(Writer& w, const VLMNamedObject* object, int index)
{
    const VLMNamedObject::FoldedSearchText folded = object->foldedSearchText(index);
    if (folded.ascii) {
        w.u8(FoldedASCII);
    } else if (folded.text == object->storedValue(index).toString()) {
        w.u8(FoldedSame);
    } else {
        w.u8(FoldedOwn);
        w.text(folded.text);
    }
}
} // namespace

QByteArray VLMEncodeSnapshot(VLMEditingContext* context, const std::vector<VLMSnapshotTransaction>& covered)
{
    Writer header;
    header.u32(quint32(covered.size()));
    for (const VLMSnapshotTransaction& c : covered) {
        header.str(c.identifier);
        header.str(c.fileName);
        header.i64(c.file.size);
        header.u64(c.file.hash);
        header.u32(quint32(c.parents.size()));
        for (const QString& p : c.parents)
            header.str(p);
    }
    // The schema: a cache of another model version is refused.
    const auto& entities = context->model()->entities();
    header.u32(quint32(entities.size()));
    for (const auto& e : entities) {
        header.str(e->name());
        header.u32(quint32(e->attributes().size()));
        for (const TDOAttribute& a : e->attributes()) {
            header.str(a.name);
            header.u8(quint8(a.type));
        }
    }
    QHash<const TDOObject*, quint32> ordinals;
    std::vector<std::pair<quint8, TDOObject*>> objects;
    for (size_t e = 0; e < entities.size(); ++e)
        for (TDOObject* o : context->registeredObjects(entities[e]->name())) {
            ordinals.insert(o, quint32(objects.size()));
            objects.emplace_back(quint8(e), o);
        }
    header.u32(quint32(objects.size()));
    for (const auto& [e, o] : objects) {
        header.u8(e);
        header.str(o->persistentIdentifier());
    }
    // The values, cut into segments at object boundaries.
    struct Segment {
        quint32 objects = 0;
        qsizetype from = 0, to = 0;
        qint64 textUnits = 0; // where the count stood when the segment opened, then its own
    };
    std::vector<Segment> segments;
    Writer values;
    Writer plist;
    Segment open;
    for (const auto& [e, o] : objects) {
        const TDOEntity* entity = o->entity();
        const bool named = isNamedEntity(entity);
        quint8 count = 0;
        for (const TDOAttribute& a : entity->attributes())
            count += o->hasStoredValue(a.index);
        values.u8(count);
        for (const TDOAttribute& a : entity->attributes()) {
            if (!o->hasStoredValue(a.index))
                continue;
            const QVariant& v = o->storedValue(a.index);
            values.u8(quint8(a.index));
            switch (a.type) {
            case TDOAttributeType::String:
                values.text(v.toString());
                if (named && (a.index == VLMNamedObject::NameIndex || a.index == VLMNamedObject::NoteIndex))
                    writeFolded(values, static_cast<const VLMNamedObject*>(o), a.index);
                break;
            case TDOAttributeType::Boolean: values.u8(v.toBool()); break;
            case TDOAttributeType::Integer: values.i64(v.toLongLong()); break;
            case TDOAttributeType::Double: values.f64(v.toDouble()); break;
            case TDOAttributeType::Date: values.i64(v.toDateTime().toMSecsSinceEpoch()); break;
            case TDOAttributeType::Reference: values.u32(ordinals.value(TDOObject::objectFromVariant(v), noObject)); break;
            case TDOAttributeType::PropertyList:
                // Length-prefixed: its own bytes exactly, so a value that ends early or runs on is damage.
                plist.bytes.clear();
                writePlist(plist, v);
                values.blob(plist.bytes);
                break;
            }
        }
        ++open.objects;
        if (values.bytes.size() - open.from >= segmentBytes) {
            open.to = values.bytes.size();
            open.textUnits = values.textUnits - open.textUnits;
            segments.push_back(open);
            open = Segment{0, open.to, 0, values.textUnits};
        }
    }
    if (open.objects) {
        open.to = values.bytes.size();
        open.textUnits = values.textUnits - open.textUnits;
        segments.push_back(open);
    }
    header.u32(quint32(segments.size()));
    for (const Segment& s : segments) {
        header.u32(s.objects);
        header.i64(qint64(s.to - s.from));
        header.i64(s.textUnits);
        header.u64(hashOf(values.bytes.constData() + s.from, s.to - s.from));
    }
    context->updateSummaries();
    Writer summaries;
    VLMSnapshotSummaries::write(summaries, context, objects, ordinals);

    // A checksum of each part: a damaged cache must never pass for the database.
    Writer out;
    out.bytes.reserve(preambleSize + header.bytes.size() + values.bytes.size() + summaries.bytes.size());
    out.bytes.append(magic, 8);
    out.u32(formatVersion);
    out.u32(0);
    out.i64(header.bytes.size());
    out.u64(hashOf(header.bytes.constData(), header.bytes.size()));
    out.i64(summaries.bytes.size());
    out.u64(hashOf(summaries.bytes.constData(), summaries.bytes.size()));
    out.bytes.append(header.bytes);
    out.bytes.append(values.bytes);
    out.bytes.append(summaries.bytes);
    return out.bytes;
}

namespace {
bool readCovered(Reader& r, std::vector<VLMSnapshotTransaction>* covered)
{
    // Each: two string lengths, the size, the checksum and the count of parents.
    const quint32 coveredCount = r.count(28);
    QSet<QString> ids;
    ids.reserve(qsizetype(coveredCount));
    covered->reserve(coveredCount);
    for (quint32 i = 0; i < coveredCount && r.ok(); ++i) {
        VLMSnapshotTransaction t;
        t.identifier = r.str();
        t.fileName = r.str();
        t.file.size = r.i64();
        t.file.hash = r.u64();
        const quint32 parents = r.count(4);
        for (quint32 k = 0; k < parents && r.ok(); ++k)
            t.parents << r.str();
        // Identifiers go into XML attributes when the database is compacted or
        // copied: the cache holds only those the transaction format carries exactly.
        if (!r.ok() || !VLMTransactionCoding::isCarriedIdentifier(t.identifier)
            || !VLMTransactionCoding::isCarriedIdentifier(t.fileName) || t.file.size < 0
            || ids.contains(t.identifier))
            return false;
        ids.insert(t.identifier);
        covered->push_back(std::move(t));
    }
    if (!r.ok())
        return false;
    // A cache covers a whole graph of transactions: each parent is covered,
    // named once, and not the transaction itself.
    for (const VLMSnapshotTransaction& t : *covered)
        for (qsizetype k = 0; k < t.parents.size(); ++k)
            if (t.parents[k] == t.identifier || !ids.contains(t.parents[k]) || t.parents.indexOf(t.parents[k]) != k)
                return false;
    return true;
}

struct Preamble {
    qint64 headerLength = 0;
    quint64 headerHash = 0;
    qint64 summariesLength = 0;
    quint64 summariesHash = 0;
};

// The preamble of a snapshot of `size` bytes: ours, of this version, and
// lengths that fit in the bytes.
bool readPreamble(const char* p, qint64 size, Preamble* out)
{
    if (size < preambleSize || std::memcmp(p, magic, 8) != 0)
        return false;
    Reader r(p + 8, p + preambleSize);
    if (r.u32() != formatVersion || r.u32() != 0)
        return false;
    out->headerLength = r.i64();
    out->headerHash = r.u64();
    out->summariesLength = r.i64();
    out->summariesHash = r.u64();
    const qint64 rest = size - preambleSize;
    return out->headerLength >= 0 && out->headerLength <= rest && out->summariesLength >= 0
        && out->summariesLength <= rest - out->headerLength;
}

// What the header says after the covered transactions: the schema is
// skipped, the objects' entities and identifiers counted, the segments read.
struct SegmentEntry {
    quint32 objects = 0;
    qint64 length = 0;
    qint64 textUnits = 0; // UTF-16 code units of its strings, a zero after each (see VLMTextBlock)
    quint64 hash = 0;
    qsizetype at = 0; // where its hash is in the header
};

bool skipSchema(Reader& r)
{
    const quint32 entities = r.count(8);
    for (quint32 e = 0; e < entities && r.ok(); ++e) {
        r.skipString();
        const quint32 attributes = r.count(5);
        for (quint32 a = 0; a < attributes && r.ok(); ++a) {
            r.skipString();
            r.u8();
        }
    }
    return r.ok();
}

// The segment table: each with at least one object, all of them together
// every object and every byte between the header and the derived values.
// A segment's strings take no more code units than it has bytes (each
// non-empty text has a length word and a byte a character at least).
bool readSegments(Reader& r, const char* header, quint32 objectCount, qint64 valuesLength, std::vector<SegmentEntry>* out)
{
    const quint32 n = r.count(28);
    quint64 objects = 0;
    qint64 bytes = 0;
    out->reserve(n);
    for (quint32 i = 0; i < n && r.ok(); ++i) {
        SegmentEntry s;
        s.objects = r.u32();
        s.length = r.i64();
        s.textUnits = r.i64();
        s.at = r.position() - header;
        s.hash = r.u64();
        if (!r.ok() || s.objects == 0 || s.length < 0 || s.length > valuesLength - bytes
            || s.objects > objectCount - objects || s.textUnits < 0 || s.textUnits > s.length)
            return false;
        objects += s.objects;
        bytes += s.length;
        out->push_back(s);
    }
    return r.ok() && objects == objectCount && bytes == valuesLength && r.atEnd();
}
} // namespace

namespace {
// Threads pay for many objects or many segments of values (long notes); a small database decodes on the caller's alone.
size_t decodingThreads(size_t objects, size_t segments)
{
    constexpr size_t objectsPerThread = 10000;
    return platform::workerThreadCount(6, std::max(objects / objectsPerThread, segments ? segments - 1 : 0) + 1);
}
} // namespace

bool VLMSnapshotReader::readHeader(std::vector<VLMSnapshotTransaction>* covered)
{
    headerRead_ = false;
    std::vector<char> buffer;
    const char* p = bytes_.size() >= preambleSize ? bytes_.read(0, preambleSize, &buffer) : nullptr;
    Preamble preamble;
    if (!p || !readPreamble(p, bytes_.size(), &preamble))
        return false;
    header_ = bytes_.read(preambleSize, preamble.headerLength, &headerBuffer_);
    if (!header_ || hashOf(header_, preamble.headerLength) != preamble.headerHash)
        return false;
    headerLength_ = preamble.headerLength;
    summariesLength_ = preamble.summariesLength;
    summariesHash_ = preamble.summariesHash;
    Reader r(header_, header_ + headerLength_);
    if (!readCovered(r, covered))
        return false;
    afterCovered_ = r.position() - header_;
    headerRead_ = true;
    return true;
}

bool VLMDecodeSnapshotHeader(const QByteArray& data, std::vector<VLMSnapshotTransaction>* covered)
{
    const VLMSnapshotBytes bytes(data);
    return VLMSnapshotReader(bytes).readHeader(covered);
}

bool VLMDecodeSnapshot(const QByteArray& data, VLMEditingContext* context, bool)
{
    const VLMSnapshotBytes bytes(data);
    VLMSnapshotReader reader(bytes);
    std::vector<VLMSnapshotTransaction> ignored;
    return reader.readHeader(&ignored) && reader.decode(context);
}

bool VLMSnapshotReader::decode(VLMEditingContext* context)
{
    if (!headerRead_)
        return false;
    headerRead_ = false; // the header's buffer goes once the objects are made
    Reader r(header_ + afterCovered_, header_ + headerLength_);
    const auto& entities = context->model()->entities();
    if (r.u32() != entities.size())
        return false;
    for (const auto& e : entities) {
        if (r.str() != e->name() || r.u32() != e->attributes().size())
            return false;
        for (const TDOAttribute& a : e->attributes())
            if (r.str() != a.name || r.u8() != quint8(a.type))
                return false;
    }
    // Each object: its entity, its identifier (a length and at least one character).
    const quint32 count = r.count(7);
    if (!r.ok())
        return false;
    // The objects are made on a few threads, in chunks of the table whose
    // beginnings a first pass finds (it also sizes each entity's table once:
    // cheaper than rehashing), then owned and registered in order.
    constexpr quint32 objectsPerChunk = 4096;
    std::vector<const char*> chunks;
    std::vector<quint8> entityOf(count);
    std::vector<size_t> perEntity(entities.size(), 0);
    for (quint32 i = 0; i < count && r.ok(); ++i) {
        if (i % objectsPerChunk == 0)
            chunks.push_back(r.position());
        const quint8 e = r.u8();
        r.skipString();
        if (e >= perEntity.size())
            return false;
        entityOf[i] = e;
        ++perEntity[e];
    }
    if (!r.ok())
        return false;
    const char* tableEnd = r.position();
    // The segment table follows: all of it is checked before anything is made.
    const qint64 valuesBegin = preambleSize + headerLength_;
    const qint64 valuesLength = bytes_.size() - valuesBegin - summariesLength_;
    std::vector<SegmentEntry> table;
    if (!readSegments(r, header_, count, valuesLength, &table))
        return false;
    const size_t threads = decodingThreads(count, table.size());
    for (size_t e = 0; e < entities.size(); ++e)
        if (perEntity[e])
            context->reserveObjects(entities[e].get(), perEntity[e]);
    std::vector<TDOObject*> objects(count, nullptr);
    const bool made = VLMRunJobs(chunks.size(), threads, [&](size_t k, size_t) {
        Reader table(chunks[k], tableEnd);
        for (size_t i = k * objectsPerChunk, end = std::min<size_t>(count, i + objectsPerChunk); i < end; ++i) {
            const quint8 e = table.u8();
            QString id = table.str();
            if (!table.ok() || !VLMTransactionCoding::isCarriedIdentifier(id))
                return false;
            objects[i] = context->makeLoadedObject(entities[e].get(), std::move(id));
        }
        return true;
    });
    if (!made) {
        // What was made goes with the context.
        objects.erase(std::remove(objects.begin(), objects.end(), nullptr), objects.end());
        context->adoptLoadedObjects(objects);
        return false;
    }
    // Each entity's objects, for its table.
    std::vector<std::vector<TDOObject*>> byEntity(entities.size());
    for (size_t e = 0; e < entities.size(); ++e)
        byEntity[e].reserve(perEntity[e]);
    for (quint32 i = 0; i < count; ++i)
        byEntity[entityOf[i]].push_back(objects[i]);
    std::vector<size_t> registrations; // the entities with objects, the most first
    for (size_t e = 0; e < entities.size(); ++e)
        if (perEntity[e])
            registrations.push_back(e);
    std::sort(registrations.begin(), registrations.end(), [&](size_t a, size_t b) { return perEntity[a] > perEntity[b]; });
    header_ = nullptr;
    std::vector<char>().swap(headerBuffer_);

    // What each reference must point at and which inverse list of the
    // destination it joins, by entity and attribute: checked against the
    // table of entities, never by reading the destination object (which
    // another thread made, so reading it would cost a cache miss per reference).
    std::vector<std::vector<int>> destinationOf(entities.size());   // entity index, -1: any
    std::vector<std::vector<std::vector<qint16>>> slotOf(entities.size()); // [source][attribute][destination]
    for (size_t e = 0; e < entities.size(); ++e) {
        const auto& attributes = entities[e]->attributes();
        destinationOf[e].assign(attributes.size(), -1);
        slotOf[e].resize(attributes.size());
        for (const TDOAttribute& a : attributes) {
            if (a.type != TDOAttributeType::Reference)
                continue;
            for (size_t d = 0; d < entities.size(); ++d) {
                slotOf[e][size_t(a.index)].push_back(qint16(entities[d]->inverseSlot(entities[e].get(), a.index)));
                if (!a.destinationEntity.isEmpty() && entities[d]->name() == a.destinationEntity)
                    destinationOf[e][size_t(a.index)] = int(d);
            }
        }
    }
    auto indexOfEntity = [&](const TDOEntity* entity) {
        for (size_t e = 0; e < entities.size(); ++e)
            if (entities[e].get() == entity)
                return int(e);
        return -1;
    };
    const int taskEntity = indexOfEntity(context->model()->entityNamed(VLMTaskEntityName));
    const int folderEntity = indexOfEntity(context->model()->entityNamed(VLMFolderEntityName));
    const int tagEntity = indexOfEntity(context->model()->entityNamed(VLMContextEntityName));
    auto searchedEntity = [&](int e) { return e == taskEntity || e == folderEntity || e == tagEntity; };

    // The inverse lists are filled per range of destinations (see below);
    // each segment sorts its references into those ranges as it decodes.
    // More ranges than threads: a range holding a much referenced object (a
    // tag of thousands of actions) does not hold the others up.
    const size_t destinationRanges = threads * 4;
    auto rangeOf = [&](quint32 ordinal) { return size_t(quint64(ordinal) * destinationRanges / objects.size()); };

    // Each segment is read, checked against its hash and decoded by one
    // thread, which fills that segment's objects only; references are
    // collected and their inverse lists (which objects of other segments own)
    // are filled afterwards, in order, with the checks that walk other objects
    // (no parent cycles). A value passes the same checks as one read from a
    // transaction; values come in ascending attribute order, each within the
    // segment's bytes, and the segment ends with its last object's values.
    struct Segment {
        size_t from = 0, to = 0;
        qint64 offset = 0, length = 0, textUnits = 0;
        quint64 hash = 0;
        size_t firstRecord = 0;     // its first action, folder or tag among the search text's records
        QString::DataPointer block; // its strings' text
        struct Reference {
            quint32 source, destination; // ordinals
            qint16 index;                // the source's attribute
            qint16 slot;                 // the destination's inverse list
        };
        // By range of destinations (range r from rangeStart[r]), each range in source order.
        std::vector<Reference> references;
        std::vector<quint32> rangeStart;
    };
    std::vector<Segment> segments(table.size());
    size_t searched = 0; // actions, folders and tags: one search record each, in order
    {
        size_t from = 0;
        qint64 offset = valuesBegin;
        for (size_t k = 0; k < table.size(); ++k) {
            segments[k].from = from;
            segments[k].to = from += table[k].objects;
            segments[k].offset = offset;
            segments[k].length = table[k].length;
            segments[k].textUnits = table[k].textUnits;
            segments[k].hash = table[k].hash;
            segments[k].firstRecord = searched;
            for (size_t i = segments[k].from; i < segments[k].to; ++i)
                searched += searchedEntity(entityOf[i]);
            offset += table[k].length;
        }
    }
    // The names and notes laid out for search as they are decoded (see VLMLoadedSearchText.h).
    auto searchText = std::make_shared<VLMLoadedSearchText>(context, searched);
    std::vector<VLMSearchTextRecord>& records = searchText->records();
    using Record = VLMSearchTextRecord;
    // The references a thread collects for its segment, before they are sorted into ranges.
    std::vector<std::vector<Segment::Reference>> collected(threads);
    auto decodeSegment = [&](Segment& segment, std::vector<char>* buffer, std::vector<Segment::Reference>& references) {
        references.clear();
        const char* p = bytes_.read(segment.offset, segment.length, buffer);
        if (!p || hashOf(p, segment.length) != segment.hash)
            return false;
        Reader values(p, p + segment.length);
        VLMTextBlock block;
        if (!block.open(segment.textUnits))
            return false;
        size_t nextRecord = segment.firstRecord;
        for (size_t i = segment.from; i < segment.to; ++i) {
            TDOObject* o = objects[i];
            const int e = entityOf[i];
            const TDOEntity* entity = entities[size_t(e)].get();
            const int attributes = int(entity->attributes().size());
            const bool named = searchedEntity(e);
            // Without a name or note value, both are empty: ASCII.
            Record* record = named ? &records[nextRecord++] : nullptr;
            if (record)
                *record = Record{o, {}, {}, quint8(Record::validBit(0) | Record::validBit(1) | Record::asciiBit(0) | Record::asciiBit(1))};
            const quint8 n = values.u8();
            if (!values.ok() || n > attributes)
                return false;
            TDOEditingContext::reserveValues(o, n);
            int previous = -1;
            for (quint8 k = 0; k < n; ++k) {
                const quint8 index = values.u8();
                if (!values.ok() || index >= attributes || int(index) <= previous)
                    return false;
                previous = index;
                const TDOAttribute& a = entity->attribute(index);
                QVariant v;
                // A name or note: its folded text for search follows (see writeFolded).
                std::optional<std::pair<bool, QString>> folded;
                int field = -1; // of the search record
                switch (a.type) {
                case TDOAttributeType::String: {
                    bool ascii = false;
                    QString text = values.text(&ascii, &block);
                    if (named && (index == VLMNamedObject::NameIndex || index == VLMNamedObject::NoteIndex)) {
                        field = index == VLMNamedObject::NameIndex ? 0 : 1;
                        switch (values.u8()) {
                        case FoldedASCII:
                            if (!ascii)
                                return false; // only ASCII text folds by lower-casing
                            folded.emplace(true, QString());
                            break;
                        case FoldedSame: folded.emplace(false, text); break;
                        case FoldedOwn: folded.emplace(false, values.text(nullptr, &block)); break;
                        default: return false;
                        }
                        // Where the search reads it: ASCII as it is, other text as its folding (UTF-16).
                        const QString& searchedText = folded->first ? text : folded->second;
                        record->text[field] = reinterpret_cast<const char*>(searchedText.constData());
                        record->size[field] = quint32(searchedText.size() * 2);
                        if (!folded->first)
                            record->flags = quint8((record->flags & ~Record::asciiBit(field)) | Record::wideBit(field));
                    }
                    v = QVariant::fromValue(std::move(text));
                    break;
                }
                case TDOAttributeType::Boolean: v = values.boolean(); break;
                case TDOAttributeType::Integer: v = QVariant::fromValue(values.i64()); break;
                case TDOAttributeType::Double: v = values.f64(); break;
                case TDOAttributeType::Date: {
                    const qint64 ms = values.i64();
                    if (!isStoredDate(ms))
                        return false;
                    v = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
                    break;
                }
                case TDOAttributeType::Reference: {
                    const quint32 ordinal = values.u32();
                    if (ordinal >= objects.size())
                        return false;
                    const int want = destinationOf[size_t(e)][index];
                    const int destination = entityOf[ordinal];
                    if (want >= 0 && destination != want)
                        return false;
                    v = TDOObject::referenceVariant(objects[ordinal]);
                    references.push_back({quint32(i), ordinal, qint16(index), slotOf[size_t(e)][index][size_t(destination)]});
                    break;
                }
                case TDOAttributeType::PropertyList: {
                    // Its own bytes exactly: a value that ends early or runs on is damage.
                    Reader plist = values.block();
                    if (!readPlist(plist, &v) || !plist.atEnd())
                        return false;
                    break;
                }
                }
                // The same rules as for values from transactions (safe names...).
                const bool reference = a.type == TDOAttributeType::Reference;
                if (!values.ok() || (!reference && !context->validateLoadedValue(o, index, v))
                    || !context->appendLoadedValue(o, index, std::move(v), /*addInverse=*/false))
                    return false;
                if (folded)
                    static_cast<VLMNamedObject*>(o)->setLoadedFoldedSearchText(index, folded->first, std::move(folded->second));
                // A value equal to its default is not kept: the search reads the object's.
                if (field >= 0 && !o->hasStoredValue(index))
                    record->flags &= quint8(~Record::validBit(field));
            }
        }
        if (!values.atEnd() || !block.full())
            return false;
        segment.block = block.release();
        // Sorted into their ranges (stably: sources stay in order), held exactly.
        segment.rangeStart.assign(destinationRanges + 1, 0);
        for (const Segment::Reference& ref : references)
            ++segment.rangeStart[rangeOf(ref.destination) + 1];
        for (size_t r = 0; r < destinationRanges; ++r)
            segment.rangeStart[r + 1] += segment.rangeStart[r];
        std::vector<quint32> next(segment.rangeStart.begin(), segment.rangeStart.end() - 1);
        segment.references.resize(references.size());
        for (const Segment::Reference& ref : references)
            segment.references[next[rangeOf(ref.destination)]++] = ref;
        return true;
    };
    {
        // Jobs: owning the objects, registering each entity's (the largest
        // first), then the segments, each into the one buffer of its thread.
        // Registering reads the identifiers and the values are written at the
        // same time: neither touches what the other does.
        std::vector<std::vector<char>> buffers(threads);
        std::atomic<bool> adopted{false};
        const size_t first = 1 + registrations.size();
        const bool decoded = VLMRunJobs(first + segments.size(), threads, [&](size_t k, size_t worker) {
            if (k == 0) {
                context->adoptLoadedObjects(objects);
                adopted = true;
                return true;
            }
            if (k < first) {
                const size_t e = registrations[k - 1];
                const bool registered = context->registerLoadedObjects(entities[e].get(), byEntity[e]);
                std::vector<TDOObject*>().swap(byEntity[e]); // the context's table holds them now
                return registered;
            }
            return decodeSegment(segments[k - first], &buffers[worker], collected[worker]);
        });
        if (!adopted)
            context->adoptLoadedObjects(objects); // left by a failure: still the context's to free
        std::vector<std::vector<Segment::Reference>>().swap(collected);
        if (!decoded)
            return false;
    }
    // Then, on the same threads at once: the checks that walk other objects
    // (no parent cycles), which only read now, segment by segment (their
    // sources in order); and the inverse lists, each job filling those of a
    // range of destinations, taking the references to them in the order of
    // their sources (the order a single pass gives).
    const bool linked = VLMRunJobs(segments.size() + destinationRanges, threads, [&](size_t k, size_t) {
        if (k < segments.size()) {
            for (const Segment::Reference& ref : segments[k].references)
                if (!context->validateLoadedValue(objects[ref.source], ref.index, TDOObject::referenceVariant(objects[ref.destination])))
                    return false;
            return true;
        }
        const size_t range = k - segments.size();
        for (const Segment& segment : segments)
            for (quint32 r = segment.rangeStart[range]; r < segment.rangeStart[range + 1]; ++r) {
                const Segment::Reference& ref = segment.references[r];
                TDOEditingContext::addLoadedInverse(objects[ref.destination], ref.slot, objects[ref.source]);
            }
        return true;
    });
    if (!linked)
        return false;
    for (Segment& segment : segments) {
        std::vector<Segment::Reference>().swap(segment.references);
        std::vector<quint32>().swap(segment.rangeStart);
    }

    // The derived values: when they were computed, then one record per object
    // of a size its entity says. Their checksum is summed over pieces of them
    // first; then chunks of records are read and decoded on a few threads,
    // each into its thread's buffer (never the whole block at once).
    const qint64 summariesBegin = bytes_.size() - summariesLength_;
    {
        XXH3_state_t* state = XXH3_createState();
        if (!state)
            return false;
        XXH3_64bits_reset(state);
        std::vector<char> piece;
        bool readable = true;
        for (qint64 at = 0; at < summariesLength_ && readable; at += segmentBytes) {
            const qint64 n = std::min<qint64>(segmentBytes, summariesLength_ - at);
            const char* p = bytes_.read(summariesBegin + at, n, &piece);
            readable = p && XXH3_64bits_update(state, p, size_t(n)) == XXH_OK;
        }
        const bool intact = readable && XXH3_64bits_digest(state) == summariesHash_;
        XXH3_freeState(state);
        if (!intact)
            return false;
    }
    // The time they were computed at and the zone: 8 bytes, then the zone's length and its bytes.
    std::vector<char> buffer;
    const char* p = bytes_.read(summariesBegin, std::min<qint64>(12, summariesLength_), &buffer);
    if (!p || summariesLength_ < 12)
        return false;
    quint32 zoneLength = 0;
    std::memcpy(&zoneLength, p + 8, 4);
    if (zoneLength > summariesLength_ - 12)
        return false;
    const qint64 headLength = 12 + qint64(zoneLength);
    p = bytes_.read(summariesBegin, headLength, &buffer);
    if (!p)
        return false;
    Reader head(p, p + headLength);
    bool usable = false;
    if (!VLMSnapshotSummaries::readHead(head, context, &usable) || !head.atEnd())
        return false;
    std::vector<qsizetype> sizes(entities.size());
    for (size_t e = 0; e < entities.size(); ++e)
        sizes[e] = VLMSnapshotSummaries::recordSize(entities[e]->name());
    std::vector<qint64> starts{headLength};
    qint64 at = headLength;
    for (quint32 i = 0; i < count; ++i) {
        if (i && i % objectsPerChunk == 0)
            starts.push_back(at);
        at += sizes[entityOf[i]];
        if (at > summariesLength_)
            return false;
    }
    if (at != summariesLength_)
        return false;
    starts.push_back(at);
    std::vector<VLMSnapshotSummaries::Found> found(starts.size() - 1);
    std::vector<std::vector<char>> buffers(threads);
    const bool read = VLMRunJobs(found.size(), threads, [&](size_t k, size_t worker) {
        const char* chunk = bytes_.read(summariesBegin + starts[k], starts[k + 1] - starts[k], &buffers[worker]);
        if (!chunk)
            return false;
        Reader records(chunk, chunk + (starts[k + 1] - starts[k]));
        return VLMSnapshotSummaries::readRecords(records, context, objects, k * objectsPerChunk,
                                                 std::min<size_t>(count, (k + 1) * objectsPerChunk), usable, &found[k]);
    });
    std::vector<std::vector<char>>().swap(buffers);
    if (!read || !VLMSnapshotSummaries::finish(context, found, usable))
        return false;
    std::vector<QString::DataPointer> blocks;
    blocks.reserve(segments.size());
    for (Segment& segment : segments)
        if (segment.block.d_ptr())
            blocks.push_back(std::move(segment.block));
    searchText->keepBlocks(std::move(blocks));
    context->setExtension(VLMLoadedSearchTextExtensionKey, std::move(searchText));
    return true;
}

bool VLMResealSnapshot(QByteArray* data)
{
    Preamble preamble;
    if (!readPreamble(data->constData(), data->size(), &preamble))
        return false;
    char* header = data->data() + preambleSize;
    // The header is walked, not judged: the segments' hashes are recomputed
    // where the table still reads, the header's and the derived values' always.
    Reader r(header, header + preamble.headerLength);
    const quint32 coveredCount = r.count(28);
    for (quint32 i = 0; i < coveredCount && r.ok(); ++i) {
        r.skipString();
        r.skipString();
        r.i64();
        r.u64();
        for (quint32 k = 0, n = r.count(4); k < n && r.ok(); ++k)
            r.skipString();
    }
    const quint32 count = r.ok() && skipSchema(r) ? r.count(7) : 0;
    for (quint32 i = 0; i < count && r.ok(); ++i) {
        r.u8();
        r.skipString();
    }
    const qint64 valuesLength = data->size() - preambleSize - preamble.headerLength - preamble.summariesLength;
    std::vector<SegmentEntry> table;
    if (r.ok() && readSegments(r, header, count, valuesLength, &table)) {
        qint64 offset = preambleSize + preamble.headerLength;
        for (const SegmentEntry& s : table) {
            const quint64 hash = hashOf(data->constData() + offset, s.length);
            std::memcpy(header + s.at, &hash, 8);
            offset += s.length;
        }
    }
    const quint64 headerHash = hashOf(header, preamble.headerLength);
    const quint64 summariesHash = hashOf(data->constData() + data->size() - preamble.summariesLength, preamble.summariesLength);
    std::memcpy(data->data() + 24, &headerHash, 8);
    std::memcpy(data->data() + 40, &summariesHash, 8);
    return true;
}

// ---- the bytes ----

VLMSnapshotBytes::VLMSnapshotBytes(QByteArray bytes) : bytes_(std::move(bytes)), size_(bytes_.size()) {}

VLMSnapshotBytes::~VLMSnapshotBytes()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool VLMSnapshotBytes::openFile(const QString& path, qint64 limit)
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    bytes_.clear();
    size_ = 0;
    // O_NONBLOCK: a FIFO never blocks the open; O_NOFOLLOW: a link is refused.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || qint64(st.st_size) > limit) {
        ::close(fd);
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    fd_ = fd;
    size_ = qint64(st.st_size);
    return true;
}

const char* VLMSnapshotBytes::read(qint64 offset, qint64 length, std::vector<char>* buffer) const
{
    static const char nothing = 0;
    if (offset < 0 || length < 0 || offset > size_ || length > size_ - offset)
        return nullptr;
    if (fd_ < 0)
        return length ? bytes_.constData() + offset : &nothing;
    if (length == 0)
        return &nothing;
    if (buffer->size() < size_t(length))
        buffer->resize(size_t(length));
    qint64 done = 0;
    while (done < length) {
        const ssize_t n = ::pread(fd_, buffer->data() + done, size_t(length - done), off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return nullptr; // unreadable, or cut short since it was opened
        done += n;
    }
    return buffer->data();
}

// ---- the covered files ----

VLMCoveredFileCheck::VLMCoveredFileCheck(const std::vector<VLMSnapshotTransaction>& covered, const QStringList& paths,
                                         qint64 limit)
    : limit_(limit)
{
    files_.reserve(covered.size());
    for (size_t i = 0; i < covered.size(); ++i)
        files_.push_back(File{i < size_t(paths.size()) ? paths[qsizetype(i)] : QString(), covered[i].file});
    results_.assign(files_.size(), Unchecked);
    // Reading is most of it: a few threads, fewer for a few files.
    const size_t threads = std::min<size_t>({4, std::max(1u, std::thread::hardware_concurrency()), files_.size()});
    for (size_t k = 0; k < threads; ++k)
        workers_.emplace_back([this] { work(); });
}

VLMCoveredFileCheck::~VLMCoveredFileCheck()
{
    stop_ = true;
    wait();
}

void VLMCoveredFileCheck::work()
{
    for (size_t i = next_++; i < files_.size() && !stop_; i = next_++) {
        const File& f = files_[i];
        QByteArray bytes;
        // No more than the size it should have: a larger file is refused unread.
        const bool same = !f.path.isEmpty() && VLMPackage::readFile(f.path, std::min(limit_, f.expected.size), &bytes, nullptr)
                       && VLMChecksumOfFileBytes(bytes) == f.expected;
        results_[i] = same ? Matched : Changed;
        if (!same)
            stop_ = true; // the cache is not used: the rest need not be read
    }
}

bool VLMCoveredFileCheck::wait(QStringList* mismatched)
{
    if (!joined_) {
        for (std::thread& t : workers_)
            t.join();
        joined_ = true;
    }
    bool all = true;
    for (size_t i = 0; i < files_.size(); ++i) {
        // A file the workers stopped before is unchecked, not matched.
        all = all && results_[i] == Matched;
        if (mismatched && results_[i] == Changed)
            *mismatched << files_[i].path;
    }
    return all;
}
