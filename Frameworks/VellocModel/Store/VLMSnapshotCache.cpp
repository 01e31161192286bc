#include "VellocModel/Store/VLMSnapshotCache.h"

#include "VellocModel/VLMContext.h"
#include "VellocModel/VLMEditingContext.h"
#include "VellocModel/VLMFolder.h"
#include "VellocModel/VLMKeys.h"
#include "VellocModel/VLMProjectInfo.h"
#include "VellocModel/VLMTask.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QHash>
#include <QTimeZone>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <thread>
#include <zlib.h>

namespace {
const char magic[8] = {'V', 'L', 'M', 'C', 'A', 'C', 'H', 'E'};
constexpr quint32 formatVersion = 2;
constexpr quint32 noObject = 0xFFFFFFFFu;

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

class Reader {
public:
    explicit Reader(const QByteArray& b) : p_(b.constData()), end_(b.constData() + b.size()) {}
    Reader(const char* from, const char* to) : p_(from), end_(to) {}
    const char* position() const { return p_; }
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
    const char* p_;
    const char* end_;
    bool ok_ = true;
};

// CRC-32 of the bytes; a large cache is summed in pieces on a few threads and
// the pieces combined (the same value as one pass).
quint32 checksum(const char* bytes, qsizetype size)
{
    constexpr qsizetype piece = qsizetype(4) << 20;
    const size_t threads = std::min<size_t>({6, std::max(1u, std::thread::hardware_concurrency()), size_t(size / piece) + 1});
    if (threads < 2)
        return quint32(crc32(0, reinterpret_cast<const Bytef*>(bytes), uInt(size)));
    const qsizetype step = size / qsizetype(threads);
    std::vector<uLong> crcs(threads, 0);
    std::vector<std::thread> pool;
    auto sum = [&](size_t k) {
        const qsizetype from = qsizetype(k) * step, to = k + 1 == threads ? size : from + step;
        crcs[k] = crc32(0, reinterpret_cast<const Bytef*>(bytes + from), uInt(to - from));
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

QByteArray plistBytes(const QVariant& v)
{
    QByteArray b;
    QDataStream s(&b, QIODevice::WriteOnly);
    s.setVersion(QDataStream::Qt_6_4);
    s << v;
    return b;
}
} // namespace

// The derived values as of the snapshot, so that opening need not compute
// them all again. They hold only together with the time they were computed
// at, the local time zone (due soon counts whole local days) and each action's
// next time boundary; endLoading() recomputes what time has changed since.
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
                if (!s.hierarchicalName.isNull())
                    w.str(s.hierarchicalName);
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
                w.str(s.hierarchicalName);
                w.i64(s.effectiveDateHidden);
                w.u32(quint32(s.childrenCount));
                w.u32(quint32(s.numberOfDueSoonTasks));
                w.u32(quint32(s.numberOfOverdueTasks));
            } else if (entity == VLMContextEntityName) {
                const VLMContext::Summary& s = static_cast<const VLMContext*>(o)->summary_;
                w.str(s.hierarchicalName);
                w.u8(s.effectiveStatus);
                for (int n : {s.childrenCount, s.availableTaskCount, s.remainingTaskCount, s.localNumberOfDueSoonTasks,
                              s.localNumberOfOverdueTasks, s.totalNumberOfDueSoonTasks, s.totalNumberOfOverdueTasks})
                    w.u32(quint32(n));
            }
        }
    }

    // False when the snapshot is damaged; `*usable` false when its values do
    // not hold now (another time zone, a clock set back): they are then computed.
    static bool read(Reader& r, VLMEditingContext* context, const std::vector<TDOObject*>& objects, bool* usable)
    {
        const qint64 computedAt = r.i64();
        const QByteArray zone = r.blob();
        *usable = r.ok() && zone == QTimeZone::systemTimeZoneId() && context->now().toMSecsSinceEpoch() >= computedAt;
        const TDOEntity* taskEntity = context->model()->entityNamed(VLMTaskEntityName);
        const TDOEntity* projectEntity = context->model()->entityNamed(VLMProjectInfoEntityName);
        const TDOEntity* folderEntity = context->model()->entityNamed(VLMFolderEntityName);
        const TDOEntity* tagEntity = context->model()->entityNamed(VLMContextEntityName);
        auto count = [&r] {
            const quint32 n = r.u32();
            if (n > quint32(std::numeric_limits<int>::max()))
                r.fail();
            return int(n);
        };
        auto status = [&r](quint8 max) {
            const quint8 v = r.u8();
            if (v > max)
                r.fail();
            return v;
        };
        std::vector<std::pair<VLMTask*, VLMTime>> boundaries;
        for (TDOObject* o : objects) {
            if (!r.ok())
                return false;
            const TDOEntity* entity = o->entity();
            if (entity == taskEntity) {
                auto* t = static_cast<VLMTask*>(o);
                VLMTask::Summary s;
                s.effectiveDateToStart = r.i64();
                s.effectiveDateDue = r.i64();
                s.effectiveDatePlanned = r.i64();
                s.effectiveDateCompleted = r.i64();
                s.effectiveDateHidden = r.i64();
                const VLMTime boundary = r.i64();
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
                if (bits & 64)
                    s.hierarchicalName = r.str();
                if (bits & 128)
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
                }
                s.numberOfAvailableTasks = count();
                s.numberOfDueSoonTasks = count();
                s.numberOfOverdueTasks = count();
                s.folderEffectiveDateHidden = r.i64();
                s.effectiveStatus = status(VLMTask::StatusDropped);
                if (*usable)
                    static_cast<VLMProjectInfo*>(o)->summary_ = s;
            } else if (entity == folderEntity) {
                VLMFolder::Summary s;
                s.hierarchicalName = r.str();
                s.effectiveDateHidden = r.i64();
                s.childrenCount = count();
                s.numberOfDueSoonTasks = count();
                s.numberOfOverdueTasks = count();
                if (*usable)
                    static_cast<VLMFolder*>(o)->summary_ = std::move(s);
            } else if (entity == tagEntity) {
                VLMContext::Summary s;
                s.hierarchicalName = r.str();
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
            // Sorted, the boundaries go in at the end of the map one after another.
            std::sort(boundaries.begin(), boundaries.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
            for (const auto& [t, b] : boundaries) {
                t->timeBoundary_ = b;
                context->timeBoundaries_.emplace_hint(context->timeBoundaries_.end(), b, t);
            }
            context->summariesRestored_ = true;
        }
        return true;
    }
};

bool VLMFileSignature(const QString& path, qint64* size, qint64* modified)
{
    struct stat st{};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    *size = qint64(st.st_size);
    *modified = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

QByteArray VLMEncodeSnapshot(VLMEditingContext* context, const std::vector<VLMSnapshotTransaction>& covered)
{
    Writer w;
    w.bytes.append(magic, 8);
    w.u32(formatVersion);
    w.u32(quint32(covered.size()));
    for (const VLMSnapshotTransaction& c : covered) {
        w.str(c.identifier);
        w.str(c.fileName);
        w.i64(c.size);
        w.i64(c.modified);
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
            case TDOAttributeType::PropertyList: w.blob(plistBytes(v)); break;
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
    const quint32 coveredCount = r.u32();
    for (quint32 i = 0; i < coveredCount && r.ok(); ++i) {
        VLMSnapshotTransaction t;
        t.identifier = r.str();
        t.fileName = r.str();
        t.size = r.i64();
        t.modified = r.i64();
        const quint32 parents = r.u32();
        for (quint32 k = 0; k < parents && r.ok(); ++k)
            t.parents << r.str();
        covered->push_back(std::move(t));
    }
    return r.ok();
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
    const quint32 count = r.u32();
    if (!r.ok() || count > quint32(data.size()))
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
            if (e < perEntity.size())
                ++perEntity[e];
        }
        for (size_t e = 0; e < entities.size(); ++e)
            if (perEntity[e])
                context->reserveObjects(entities[e].get(), perEntity[e]);
    }
    for (quint32 i = 0; i < count; ++i) {
        const quint8 e = r.u8();
        const QString id = r.str();
        if (!r.ok() || e >= entities.size() || id.isEmpty())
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
    // the values, strings above all, is most of an open).
    std::vector<const char*> starts(objects.size() + 1, nullptr);
    for (size_t i = 0; i < objects.size(); ++i) {
        starts[i] = r.position();
        const TDOEntity* entity = objects[i]->entity();
        const quint8 n = r.u8();
        for (quint8 k = 0; k < n && r.ok(); ++k) {
            const quint8 index = r.u8();
            if (index >= entity->attributes().size())
                return false;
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
                case TDOAttributeType::Boolean: v = bool(values.u8()); break;
                case TDOAttributeType::Integer: v = QVariant::fromValue(values.i64()); break;
                case TDOAttributeType::Double: v = values.f64(); break;
                case TDOAttributeType::Date: v = QDateTime::fromMSecsSinceEpoch(values.i64(), Qt::UTC); break;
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
                    QByteArray b = values.blob();
                    QDataStream s(&b, QIODevice::ReadOnly);
                    s.setVersion(QDataStream::Qt_6_4);
                    s >> v;
                    if (s.status() != QDataStream::Ok) {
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
