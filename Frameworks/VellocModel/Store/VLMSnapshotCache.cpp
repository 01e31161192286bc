#include "VellocModel/Store/VLMSnapshotCache.h"

#include "VellocModel/Store/VLMPackage.h"
#include "VellocModel/Store/VLMTransaction.h"
#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/EditingContext/VLMDerivedValues.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Objects/VLMFolder.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Objects/VLMTask.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QTimeZone>

#include <algorithm>
#include <cstring>
#include <limits>
#include <zlib.h>

namespace {
const char magic[8] = {'V', 'L', 'M', 'C', 'A', 'C', 'H', 'E'};
// 3: a checksum of each covered file instead of its modification time, and
// property lists in our own bounded encoding. 4: hierarchical names rebuilt
// from the names, no longer stored.
constexpr quint32 formatVersion = 4;
constexpr quint32 noObject = 0xFFFFFFFFu;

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
    QByteArray bytes;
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
    QString str()
    {
        const quint32 n = u32();
        if (!has(qsizetype(n) * 2))
            return {};
        QString s(reinterpret_cast<const QChar*>(p_), qsizetype(n));
        p_ += qsizetype(n) * 2;
        return s;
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

// CRC-32 of the bytes; a large block is summed in pieces on a few threads and
// the pieces combined (the same value as one pass).
quint32 checksum(const char* bytes, qsizetype size)
{
    constexpr qsizetype piece = qsizetype(4) << 20;
    const size_t threads = std::min<size_t>({6, std::max(1u, std::thread::hardware_concurrency()), size_t(size / piece) + 1});
    if (threads < 2)
        return quint32(crc32_z(0, reinterpret_cast<const Bytef*>(bytes), size_t(size)));
    const qsizetype step = size / qsizetype(threads);
    std::vector<uLong> crcs(threads, 0);
    std::vector<std::thread> pool;
    auto sum = [&](size_t k) {
        const qsizetype from = qsizetype(k) * step, to = k + 1 == threads ? size : from + step;
        crcs[k] = crc32_z(0, reinterpret_cast<const Bytef*>(bytes + from), size_t(to - from));
    };
    for (size_t k = 1; k < threads; ++k)
        pool.emplace_back(sum, k);
    sum(0);
    for (std::thread& t : pool)
        t.join();
    uLong crc = crcs[0];
    for (size_t k = 1; k < threads; ++k) {
        const qsizetype from = qsizetype(k) * step, to = k + 1 == threads ? size : from + step;
        crc = crc32_combine(crc, crcs[k], z_off_t(to - from));
    }
    return quint32(crc);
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

VLMFileChecksum VLMChecksumOfFileBytes(const QByteArray& bytes)
{
    return VLMFileChecksum{qint64(bytes.size()), checksum(bytes.constData(), bytes.size())};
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
    static bool read(Reader& r, VLMEditingContext* context, const std::vector<TDOObject*>& objects, bool* usable)
    {
        const qint64 computedAt = r.i64();
        const QByteArray zone = r.blob();
        if (!r.ok() || computedAt == VLMNoTime || !isDerivedTime(computedAt))
            return false;
        *usable = zone == QTimeZone::systemTimeZoneId() && context->now().toMSecsSinceEpoch() >= computedAt;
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
        std::vector<std::pair<VLMTask*, VLMTime>> boundaries;
        std::vector<VLMTask*> nextTasks;
        for (TDOObject* o : objects) {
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
        if (!r.ok())
            return false;
        if (*usable) {
            // A project's next action knows it is one.
            for (const VLMTask* t : nextTasks)
                if (!t->summary_.nextTaskOfProjectInfo)
                    return false;
            // Sorted, the boundaries go in at the end of the map one after another.
            std::sort(boundaries.begin(), boundaries.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
            auto& boundaryMap = context->derivedValues_->timeBoundaries_;
            for (const auto& [t, b] : boundaries) {
                t->timeBoundary_ = b;
                boundaryMap.emplace_hint(boundaryMap.end(), b, t);
            }
            restoreHierarchicalNames(objects, taskEntity, folderEntity, tagEntity);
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

    static void restoreHierarchicalNames(const std::vector<TDOObject*>& objects, const TDOEntity* taskEntity,
                                         const TDOEntity* folderEntity, const TDOEntity* tagEntity)
    {
        for (TDOObject* o : objects) {
            if (o->entity() == folderEntity)
                restoreHierarchicalName(static_cast<VLMFolder*>(o));
            else if (o->entity() == tagEntity)
                restoreHierarchicalName(static_cast<VLMContext*>(o));
        }
        for (TDOObject* o : objects) {
            if (o->entity() != taskEntity)
                continue;
            auto* t = static_cast<VLMTask*>(o);
            if (t->parent() || !t->projectInfo())
                continue;
            const VLMFolder* folder = t->projectInfo()->folder();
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

QByteArray VLMEncodeSnapshot(VLMEditingContext* context, const std::vector<VLMSnapshotTransaction>& covered)
{
    Writer w;
    w.bytes.append(magic, 8);
    w.u32(formatVersion);
    w.u32(quint32(covered.size()));
    for (const VLMSnapshotTransaction& c : covered) {
        w.str(c.identifier);
        w.str(c.fileName);
        w.i64(c.file.size);
        w.u32(c.file.crc);
        w.u32(quint32(c.parents.size()));
        for (const QString& p : c.parents)
            w.str(p);
    }
    // The schema: a cache of another model version is refused.
    const auto& entities = context->model()->entities();
    w.u32(quint32(entities.size()));
    for (const auto& e : entities) {
        w.str(e->name());
        w.u32(quint32(e->attributes().size()));
        for (const TDOAttribute& a : e->attributes()) {
            w.str(a.name);
            w.u8(quint8(a.type));
        }
    }
    QHash<const TDOObject*, quint32> ordinals;
    std::vector<std::pair<quint8, TDOObject*>> objects;
    for (size_t e = 0; e < entities.size(); ++e)
        for (TDOObject* o : context->registeredObjects(entities[e]->name())) {
            ordinals.insert(o, quint32(objects.size()));
            objects.emplace_back(quint8(e), o);
        }
    w.u32(quint32(objects.size()));
    for (const auto& [e, o] : objects) {
        w.u8(e);
        w.str(o->persistentIdentifier());
    }
    Writer plist;
    for (const auto& [e, o] : objects) {
        const TDOEntity* entity = o->entity();
        quint8 count = 0;
        for (const TDOAttribute& a : entity->attributes())
            count += o->hasStoredValue(a.index);
        w.u8(count);
        for (const TDOAttribute& a : entity->attributes()) {
            if (!o->hasStoredValue(a.index))
                continue;
            const QVariant& v = o->storedValue(a.index);
            w.u8(quint8(a.index));
            switch (a.type) {
            case TDOAttributeType::String: w.str(v.toString()); break;
            case TDOAttributeType::Boolean: w.u8(v.toBool()); break;
            case TDOAttributeType::Integer: w.i64(v.toLongLong()); break;
            case TDOAttributeType::Double: w.f64(v.toDouble()); break;
            case TDOAttributeType::Date: w.i64(v.toDateTime().toMSecsSinceEpoch()); break;
            case TDOAttributeType::Reference: w.u32(ordinals.value(TDOObject::objectFromVariant(v), noObject)); break;
            case TDOAttributeType::PropertyList:
                // Length-prefixed, so that finding where each object's values begin skips it whole.
                plist.bytes.clear();
                writePlist(plist, v);
                w.blob(plist.bytes);
                break;
            }
        }
    }
    context->updateSummaries();
    VLMSnapshotSummaries::write(w, context, objects, ordinals);
    // A checksum: a damaged cache must never pass for the database.
    const quint32 crc = checksum(w.bytes.constData(), w.bytes.size());
    w.u32(crc);
    return w.bytes;
}

namespace {
bool readHeader(Reader& r, std::vector<VLMSnapshotTransaction>* covered)
{
    if (r.u32() != formatVersion)
        return false;
    // Each: two string lengths, the size, the checksum and the count of parents.
    const quint32 coveredCount = r.count(24);
    QSet<QString> ids;
    ids.reserve(qsizetype(coveredCount));
    covered->reserve(coveredCount);
    for (quint32 i = 0; i < coveredCount && r.ok(); ++i) {
        VLMSnapshotTransaction t;
        t.identifier = r.str();
        t.fileName = r.str();
        t.file.size = r.i64();
        t.file.crc = r.u32();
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

bool intact(const QByteArray& data)
{
    if (data.size() < 16 || std::memcmp(data.constData(), magic, 8) != 0)
        return false;
    quint32 stored = 0;
    std::memcpy(&stored, data.constData() + data.size() - 4, 4);
    return stored == checksum(data.constData(), data.size() - 4);
}
} // namespace

bool VLMDecodeSnapshotHeader(const QByteArray& data, std::vector<VLMSnapshotTransaction>* covered)
{
    if (!intact(data))
        return false;
    Reader r(QByteArray::fromRawData(data.constData() + 8, data.size() - 12));
    return readHeader(r, covered);
}

bool VLMDecodeSnapshot(const QByteArray& data, VLMEditingContext* context, bool checked)
{
    if (!checked && !intact(data))
        return false;
    Reader r(QByteArray::fromRawData(data.constData() + 8, data.size() - 12));
    std::vector<VLMSnapshotTransaction> ignored;
    if (!readHeader(r, &ignored))
        return false;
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
    // Each object: its entity, its identifier (a length and at least one
    // character) and, further on, the count of its values.
    const quint32 count = r.count(8);
    if (!r.ok())
        return false;
    std::vector<TDOObject*> objects;
    objects.reserve(count);
    {
        // Each entity's table sized once: a pass over the identifiers costs less than rehashing.
        Reader scan = r;
        std::vector<size_t> perEntity(entities.size(), 0);
        for (quint32 i = 0; i < count && scan.ok(); ++i) {
            const quint8 e = scan.u8();
            scan.skipString();
            if (e >= perEntity.size())
                return false;
            ++perEntity[e];
        }
        if (!scan.ok())
            return false;
        for (size_t e = 0; e < entities.size(); ++e)
            if (perEntity[e])
                context->reserveObjects(entities[e].get(), perEntity[e]);
    }
    for (quint32 i = 0; i < count; ++i) {
        const quint8 e = r.u8();
        const QString id = r.str();
        if (!r.ok() || e >= entities.size() || !VLMTransactionCoding::isCarriedIdentifier(id))
            return false;
        TDOObject* o = context->loadNewObject(entities[e].get(), id);
        if (!o)
            return false; // the same object twice
        objects.push_back(o);
    }
    // The entity each reference must point at, by pointer (a name comparison per reference adds up).
    QHash<const TDOAttribute*, const TDOEntity*> destinationTable;
    for (const auto& e : entities)
        for (const TDOAttribute& a : e->attributes())
            if (a.type == TDOAttributeType::Reference && !a.destinationEntity.isEmpty())
                destinationTable.insert(&a, context->model()->entityNamed(a.destinationEntity));
    const QHash<const TDOAttribute*, const TDOEntity*>& destinations = destinationTable;

    // Where each object's values begin: one quick pass over their sizes, so
    // that disjoint ranges of objects can be decoded on a few threads (making
    // the values, strings above all, is most of an open). The pass also
    // checks the layout: values in ascending attribute order, each within the
    // bytes left.
    std::vector<const char*> starts(objects.size() + 1, nullptr);
    for (size_t i = 0; i < objects.size(); ++i) {
        starts[i] = r.position();
        const TDOEntity* entity = objects[i]->entity();
        const quint8 n = r.u8();
        if (n > entity->attributes().size())
            return false;
        int previous = -1;
        for (quint8 k = 0; k < n && r.ok(); ++k) {
            const quint8 index = r.u8();
            if (index >= entity->attributes().size() || int(index) <= previous)
                return false;
            previous = index;
            switch (entity->attribute(index).type) {
            case TDOAttributeType::String: r.skipString(); break;
            case TDOAttributeType::Boolean: r.u8(); break;
            case TDOAttributeType::Integer: case TDOAttributeType::Double: case TDOAttributeType::Date: r.i64(); break;
            case TDOAttributeType::Reference: r.u32(); break;
            case TDOAttributeType::PropertyList: r.skipBlob(); break;
            }
        }
        if (!r.ok())
            return false;
    }
    starts[objects.size()] = r.position();

    // Each range fills its own objects only; references are collected and their
    // inverse lists (which objects of other ranges own) are filled afterwards,
    // in order, with the checks that walk other objects (no parent cycles).
    // A value passes the same checks as one read from a transaction.
    struct Range {
        size_t from = 0, to = 0;
        std::vector<std::pair<TDOObject*, int>> references;
        bool ok = true;
    };
    auto decode = [&](Range& range) {
        Reader values(starts[range.from], starts[range.to]);
        for (size_t i = range.from; i < range.to && range.ok; ++i) {
            TDOObject* o = objects[i];
            const TDOEntity* entity = o->entity();
            const quint8 n = values.u8();
            TDOEditingContext::reserveValues(o, n);
            for (quint8 k = 0; k < n; ++k) {
                const quint8 index = values.u8();
                const TDOAttribute& a = entity->attribute(index);
                QVariant v;
                switch (a.type) {
                case TDOAttributeType::String: v = QVariant::fromValue(values.str()); break;
                case TDOAttributeType::Boolean: v = values.boolean(); break;
                case TDOAttributeType::Integer: v = QVariant::fromValue(values.i64()); break;
                case TDOAttributeType::Double: v = values.f64(); break;
                case TDOAttributeType::Date: {
                    const qint64 ms = values.i64();
                    if (!isStoredDate(ms)) {
                        range.ok = false;
                        return;
                    }
                    v = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
                    break;
                }
                case TDOAttributeType::Reference: {
                    const quint32 ordinal = values.u32();
                    if (ordinal >= objects.size()) {
                        range.ok = false;
                        return;
                    }
                    TDOObject* dest = objects[ordinal];
                    if (const TDOEntity* want = destinations.value(&a); want && dest->entity() != want) {
                        range.ok = false;
                        return;
                    }
                    v = TDOObject::referenceVariant(dest);
                    range.references.emplace_back(o, int(index));
                    break;
                }
                case TDOAttributeType::PropertyList: {
                    // Its own bytes exactly: a value that ends early or runs on is damage.
                    Reader plist = values.block();
                    if (!readPlist(plist, &v) || !plist.atEnd()) {
                        range.ok = false;
                        return;
                    }
                    break;
                }
                }
                // The same rules as for values from transactions (safe names...).
                const bool reference = a.type == TDOAttributeType::Reference;
                if (!values.ok() || (!reference && !context->validateLoadedValue(o, index, v))
                    || !context->appendLoadedValue(o, index, std::move(v), /*addInverse=*/false)) {
                    range.ok = false;
                    return;
                }
            }
        }
    };
    constexpr size_t objectsPerThread = 25000;
    const size_t threads = std::min<size_t>({6, std::max(1u, std::thread::hardware_concurrency()),
                                             objects.size() / objectsPerThread + 1});
    std::vector<Range> ranges(threads);
    const size_t step = objects.size() / threads;
    for (size_t k = 0; k < threads; ++k) {
        ranges[k].from = k * step;
        ranges[k].to = k + 1 == threads ? objects.size() : (k + 1) * step;
    }
    {
        std::vector<std::thread> pool;
        for (size_t k = 1; k < threads; ++k)
            pool.emplace_back(decode, std::ref(ranges[k]));
        decode(ranges[0]);
        for (std::thread& t : pool)
            t.join();
    }
    for (const Range& range : ranges) {
        if (!range.ok)
            return false;
        for (const auto& [o, index] : range.references) {
            // Cycles are checked with the inverse lists of the objects before in place.
            if (!context->validateLoadedValue(o, index, o->storedValue(index)))
                return false;
            TDOEditingContext::addLoadedInverse(o, index);
        }
    }
    bool usable = false;
    return VLMSnapshotSummaries::read(r, context, objects, &usable) && r.atEnd();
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
