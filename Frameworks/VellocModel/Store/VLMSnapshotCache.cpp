#include "VellocModel/Store/VLMSnapshotCache.h"

#include "VellocModel/VLMEditingContext.h"
#include "VellocModel/VLMKeys.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QHash>

#include <sys/stat.h>

#include <cstring>
#include <zlib.h>

namespace {
const char magic[8] = {'V', 'L', 'M', 'C', 'A', 'C', 'H', 'E'};
constexpr quint32 formatVersion = 1;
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

private:
    const char* p_;
    const char* end_;
    bool ok_ = true;
};

// Most objects of a database are actions: their table is the one worth sizing up front.
size_t VLMTaskEntityIndexGuess(const std::vector<std::unique_ptr<TDOEntity>>& entities)
{
    for (size_t i = 0; i < entities.size(); ++i)
        if (entities[i]->name() == VLMTaskEntityName)
            return i;
    return 0;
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

bool VLMFileSignature(const QString& path, qint64* size, qint64* modified)
{
    struct stat st{};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    *size = qint64(st.st_size);
    *modified = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

QByteArray VLMEncodeSnapshot(const VLMEditingContext* context, const std::vector<VLMSnapshotTransaction>& covered)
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
    // A checksum: a damaged cache must never pass for the database.
    const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(w.bytes.constData()), uInt(w.bytes.size())));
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
    return stored == quint32(crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size() - 4)));
}
} // namespace

bool VLMDecodeSnapshotHeader(const QByteArray& data, std::vector<VLMSnapshotTransaction>* covered)
{
    if (!intact(data))
        return false;
    Reader r(QByteArray::fromRawData(data.constData() + 8, data.size() - 12));
    return readHeader(r, covered);
}

bool VLMDecodeSnapshot(const QByteArray& data, VLMEditingContext* context)
{
    if (!intact(data))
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
    context->reserveObjects(entities[VLMTaskEntityIndexGuess(entities)].get(), count);
    for (quint32 i = 0; i < count; ++i) {
        const quint8 e = r.u8();
        const QString id = r.str();
        if (!r.ok() || e >= entities.size() || id.isEmpty() || context->objectWithPersistentIdentifier(entities[e]->name(), id))
            return false;
        objects.push_back(context->loadObject(entities[e].get(), id));
    }
    for (TDOObject* o : objects) {
        const TDOEntity* entity = o->entity();
        const quint8 n = r.u8();
        TDOEditingContext::reserveValues(o, n);
        for (quint8 k = 0; k < n && r.ok(); ++k) {
            const quint8 index = r.u8();
            if (index >= entity->attributes().size())
                return false;
            const TDOAttribute& a = entity->attribute(index);
            QVariant v;
            switch (a.type) {
            case TDOAttributeType::String: v = r.str(); break;
            case TDOAttributeType::Boolean: v = bool(r.u8()); break;
            case TDOAttributeType::Integer: v = QVariant::fromValue(r.i64()); break;
            case TDOAttributeType::Double: v = r.f64(); break;
            case TDOAttributeType::Date: v = QDateTime::fromMSecsSinceEpoch(r.i64(), Qt::UTC); break;
            case TDOAttributeType::Reference: {
                const quint32 ordinal = r.u32();
                if (ordinal >= objects.size())
                    return false;
                TDOObject* dest = objects[ordinal];
                if (!a.destinationEntity.isEmpty() && dest->entityName() != a.destinationEntity)
                    return false;
                v = TDOObject::referenceVariant(dest);
                break;
            }
            case TDOAttributeType::PropertyList: {
                QByteArray b = r.blob();
                QDataStream s(&b, QIODevice::ReadOnly);
                s.setVersion(QDataStream::Qt_6_4);
                s >> v;
                if (s.status() != QDataStream::Ok)
                    return false;
                break;
            }
            }
            // The same rules as for values from transactions (safe names, no cycles).
            if (!r.ok() || !context->validateLoadedValue(o, index, v))
                return false;
            context->loadValue(o, index, v);
        }
    }
    return r.ok() && r.atEnd();
}
