#include "VellocModel/Fetching/VLMFoldedText.h"

#include "Platform/NotificationCenter.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Objects/VLMModel.h"
#include "VellocModel/Objects/VLMObject.h"
#include "VellocModel/Store/VLMLoadedSearchText.h"
#include "VellocModel/TesselDataObjects/TDONotifications.h"

#include <atomic>
#include <cstring>
#include <string.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

bool isASCII(const QString& text)
{
    const char16_t* in = reinterpret_cast<const char16_t*>(text.constData());
    for (qsizetype i = 0, n = text.size(); i < n; ++i)
        if (in[i] >= 0x80)
            return false;
    return true;
}

// ASCII text folded: lower-cased (nothing in it decomposes or is a mark).
void foldASCII(const QString& text, char* out)
{
    const char16_t* in = reinterpret_cast<const char16_t*>(text.constData());
    for (qsizetype i = 0, n = text.size(); i < n; ++i) {
        const char16_t c = in[i];
        out[i] = char(unsigned(c) - u'A' < 26u ? c + 32 : c);
    }
}

bool isLatin1Text(QStringView text)
{
    for (QChar c : text)
        if (c.unicode() > 0xFF)
            return false;
    return true;
}

char16_t lowerASCII(char16_t c) { return char16_t(unsigned(c) - u'A' < 26u ? c + 32 : c); }

// Whether the folded ASCII `needle` occurs in ASCII text `hay` (UTF-16, not
// yet lower-cased): as containsBytes, eight code units at a time, a letter of
// the needle matching either case.
bool containsFoldingASCII(const char16_t* hay, size_t n, const char* needle, size_t m)
{
    if (m == 0)
        return true;
    if (m > n)
        return false;
    auto matchesAt = [&](size_t at) {
        for (size_t k = 0; k < m; ++k)
            if (lowerASCII(hay[at + k]) != char16_t(static_cast<unsigned char>(needle[k])))
                return false;
        return true;
    };
    size_t i = 0;
#if defined(__SSE2__)
    // A letter compares with its case bit set (x | 0x20 is the letter in
    // either case, and nothing else); any other character exactly.
    auto caseBit = [](char c) { return short(c >= 'a' && c <= 'z' ? 0x20 : 0); };
    const __m128i first = _mm_set1_epi16(short(static_cast<unsigned char>(needle[0])));
    const __m128i firstCase = _mm_set1_epi16(caseBit(needle[0]));
    const __m128i last = _mm_set1_epi16(short(static_cast<unsigned char>(needle[m - 1])));
    const __m128i lastCase = _mm_set1_epi16(caseBit(needle[m - 1]));
    for (; i + m - 1 + 8 <= n; i += 8) {
        const __m128i a = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(hay + i)), firstCase);
        const __m128i b = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(hay + i + m - 1)), lastCase);
        unsigned mask = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi16(a, first), _mm_cmpeq_epi16(b, last))));
        while (mask) {
            const unsigned lane = unsigned(__builtin_ctz(mask)) / 2;
            if (matchesAt(i + lane))
                return true;
            mask &= ~(3u << (2 * lane));
        }
    }
#endif
    for (; i + m <= n; ++i)
        if (matchesAt(i))
            return true;
    return false;
}

// Whether `needle` occurs in `hay`: candidate places are those where the
// needle's first and last bytes both match, found sixteen at a time.
bool containsBytes(const char* hay, size_t n, const char* needle, size_t m)
{
    if (m == 0)
        return true;
    if (m > n)
        return false;
    if (m == 1)
        return std::memchr(hay, needle[0], n) != nullptr;
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi8(needle[0]);
    const __m128i last = _mm_set1_epi8(needle[m - 1]);
    for (; i + m - 1 + 16 <= n; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hay + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hay + i + m - 1));
        unsigned mask = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
        while (mask) {
            const unsigned bit = unsigned(__builtin_ctz(mask));
            if (std::memcmp(hay + i + bit + 1, needle + 1, m - 2) == 0)
                return true;
            mask &= mask - 1;
        }
    }
#endif
    return i + m <= n && memmem(hay + i, n - i, needle, m) != nullptr;
}

int indexOf(VLMFoldedTextCache::Field field)
{
    return field == VLMFoldedTextCache::Field::Name ? VLMNamedObject::NameIndex : VLMNamedObject::NoteIndex;
}

constexpr quint8 validBit(int field) { return VLMSearchTextRecord::validBit(field); }
constexpr quint8 wideBit(int field) { return VLMSearchTextRecord::wideBit(field); }
constexpr quint8 asciiBit(int field) { return VLMSearchTextRecord::asciiBit(field); }
constexpr quint8 ownBit(int field) { return VLMSearchTextRecord::ownBit(field); }
constexpr size_t chunkSize = size_t(1) << 20;

// The objects that have a folded name and note.
bool isNamedEntity(const TDOEntity* entity)
{
    static const TDOEntity* const named[] = {VLMModel().entityNamed(VLMTaskEntityName),
                                             VLMModel().entityNamed(VLMFolderEntityName),
                                             VLMModel().entityNamed(VLMContextEntityName)};
    return entity == named[0] || entity == named[1] || entity == named[2];
}

// The cache a thread asked last, and for which context. Caches that went
// away are counted: after any did, the remembered one is asked for afresh, so
// it never names one that is gone (or a new context at an old one's address).
std::atomic<quint64> cacheGeneration{1};
struct RememberedCache {
    const TDOEditingContext* context = nullptr;
    VLMFoldedTextCache* cache = nullptr;
    quint64 generation = 0;
};
thread_local RememberedCache remembered;

} // namespace

// ---- terms and texts ----

VLMFoldedSearchTerm::VLMFoldedSearchTerm(const QString& term) : folded_(VLMFoldedForSearch(term))
{
    fitsLatin1_ = isLatin1Text(folded_);
    fitsASCII_ = isASCII(folded_);
    if (fitsLatin1_)
        latin1_ = folded_.toLatin1();
}

bool VLMFoldedTextView::contains(const VLMFoldedSearchTerm& term) const
{
    if (term.folded().isEmpty())
        return true;
    if (form_ == Form::UnfoldedASCII)
        // Folded ASCII text is ASCII: a term with anything else is not in it.
        return term.fitsASCII()
            && containsFoldingASCII(reinterpret_cast<const char16_t*>(bytes_), size_t(size_ / 2), term.latin1().constData(),
                                    size_t(term.latin1().size()));
    if (form_ == Form::Wide)
        return wideView().contains(term.folded());
    // A character above Latin-1 cannot be in text that has none.
    if (!term.fitsLatin1())
        return false;
    return containsBytes(bytes_, size_t(size_), term.latin1().constData(), size_t(term.latin1().size()));
}

QString VLMFoldedTextView::toString() const
{
    switch (form_) {
    case Form::Wide: return wideView().toString();
    case Form::UnfoldedASCII: {
        QString out = wideView().toString();
        char16_t* p = reinterpret_cast<char16_t*>(out.data());
        for (qsizetype i = 0; i < out.size(); ++i)
            p[i] = lowerASCII(p[i]);
        return out;
    }
    case Form::Latin1: break;
    }
    return QString::fromLatin1(bytes_, size_);
}

VLMFoldedText::VLMFoldedText(const QString& text)
{
    if (isASCII(text)) {
        bytes_.resize(text.size());
        foldASCII(text, bytes_.data());
        return;
    }
    const QString folded = VLMFoldedForSearch(text);
    if (isLatin1Text(folded)) {
        bytes_ = folded.toLatin1();
    } else {
        wide_ = true;
        bytes_ = QByteArray(reinterpret_cast<const char*>(folded.constData()), folded.size() * 2);
    }
}

// ---- the cache ----

VLMFoldedTextCache* VLMFoldedTextCache::forEditingContext(VLMEditingContext* context)
{
    if (!context)
        return nullptr;
    if (auto* existing = context->extensionAs<VLMFoldedTextCache>(VLMFoldedTextCacheExtensionKey))
        return existing;
    auto cache = std::make_shared<VLMFoldedTextCache>(context);
    VLMFoldedTextCache* raw = cache.get();
    context->setExtension(VLMFoldedTextCacheExtensionKey, std::move(cache));
    return raw;
}

VLMFoldedTextCache::Lookup VLMFoldedTextCache::lookup(const TDOObject* object)
{
    const quint64 generation = cacheGeneration.load(std::memory_order_acquire);
    // The object after the last one asked for, found without reading the
    // object: a live object at that address is that object.
    if (VLMFoldedTextCache* cache = remembered.cache; cache && remembered.generation == generation) {
        const quint32 next = cache->cursor_ + 1;
        if (next < cache->records_.size() && cache->records_[next].object == object) {
            cache->cursor_ = next;
            return {cache, next};
        }
    }
    if (!isNamedEntity(object->entity()))
        return {};
    VLMEditingContext* context = static_cast<const VLMObject*>(object)->vlmEditingContext();
    if (!context)
        return {};
    if (remembered.context != context || remembered.generation != generation || !remembered.cache)
        remembered = {context, forEditingContext(context), generation};
    VLMFoldedTextCache* cache = remembered.cache;
    return {cache, cache->recordIndexFor(object)};
}

VLMFoldedTextCache::VLMFoldedTextCache(VLMEditingContext* context) : context_(context)
{
    auto& center = platform::NotificationCenter::defaultCenter();
    changes_ = center.addObserver(TDOEditingContextObjectsDidChangeNotification, context,
                                  [this](const platform::Notification& n) { objectsDidChange(n.userInfo); });
    reset_ = center.addObserver(TDOEditingContextDidResetNotification, context,
                                [this](const platform::Notification&) { clear(); });
    context->addObjectValueChangeHandler(this);
    takeLoaded();
}

VLMFoldedTextCache::~VLMFoldedTextCache()
{
    context_->removeObjectValueChangeHandler(this);
    cacheGeneration.fetch_add(1, std::memory_order_acq_rel);
}

qsizetype VLMFoldedTextCache::recordCount() const { return qsizetype(records_.size()); }

qsizetype VLMFoldedTextCache::recordBytes() const
{
    return qsizetype(records_.capacity() * sizeof(Record) + kept_.capacity() * sizeof(kept_[0])
                     + slots_.capacity() * sizeof(quint32));
}

void VLMFoldedTextCache::clear()
{
    taken_.clear();
    records_.clear();
    kept_.clear();
    readsASCIIWhereItIs_ = true;
    slots_.clear();
    indexed_ = 0;
    slotBits_ = 0;
    chunks_.clear();
    blocks_.clear();
    cursor_ = 0;
    held_ = unused_ = loaded_ = 0;
}

void VLMFoldedTextCache::takeLoaded()
{
    auto* loaded = context_->extensionAs<VLMLoadedSearchText>(VLMLoadedSearchTextExtensionKey);
    if (!loaded)
        return;
    VLMLoadedSearchText::Taken taken = loaded->take();
    context_->setExtension(VLMLoadedSearchTextExtensionKey, nullptr); // it hears no more changes: this cache does
    if (!records_.empty() || taken.records.empty())
        return;
    records_ = std::move(taken.records);
    blocks_ = std::move(taken.blocks);
    loaded_ = qsizetype(records_.size());
    // The texts of the loaded records are the blocks': texts folded again are copied.
    readsASCIIWhereItIs_ = false;
    for (const QString& name : {VLMTaskEntityName, VLMFolderEntityName, VLMContextEntityName})
        taken_.insert(VLMModel().entityNamed(name));
}

quint32 VLMFoldedTextCache::appendRecord(const TDOObject* object)
{
    const quint32 record = quint32(records_.size());
    records_.push_back(Record{object, {}, {}, 0});
    if (readsASCIIWhereItIs_)
        kept_.emplace_back();
    return record;
}

void VLMFoldedTextCache::takeEntity(const TDOEntity* entity)
{
    taken_.insert(entity);
    const std::vector<TDOObject*> objects = context_->registeredObjects(entity->name());
    records_.reserve(records_.size() + objects.size());
    if (readsASCIIWhereItIs_)
        kept_.reserve(kept_.size() + objects.size());
    const quint32 first = quint32(records_.size());
    // Each object's memory is asked for a few objects ahead: the object, then
    // its values, then its texts, so that reading them seldom waits. An
    // entity's objects have no record before it is taken.
    constexpr size_t ahead = 6;
    const size_t n = objects.size();
    for (size_t i = 0; i < n; ++i) {
        if (i + 3 * ahead < n)
            __builtin_prefetch(objects[i + 3 * ahead]);
        if (i + 2 * ahead < n)
            objects[i + 2 * ahead]->prefetchStoredValues();
        if (i + ahead < n) {
            objects[i + ahead]->prefetchStoredString(VLMNamedObject::NameIndex);
            objects[i + ahead]->prefetchStoredString(VLMNamedObject::NoteIndex);
        }
        const quint32 record = appendRecord(objects[i]);
        store(record, Field::Name);
        store(record, Field::Note);
    }
    // The fetch that asked walks the same objects in the same order: it starts at the first.
    if (n)
        cursor_ = first;
}

quint32 VLMFoldedTextCache::recordIndexFor(const TDOObject* object)
{
    if (cursor_ < records_.size() && records_[cursor_].object == object)
        return cursor_;
    if (!taken_.contains(object->entity())) {
        takeEntity(object->entity());
        if (cursor_ < records_.size() && records_[cursor_].object == object)
            return cursor_;
    }
    if (const quint32 found = findRecord(object); found != noRecord)
        return cursor_ = found;
    return cursor_ = appendRecord(object);
}

// ---- records by object ----

namespace {
size_t slotOf(const TDOObject* object, int bits)
{
    return size_t((quint64(quintptr(object)) * 0x9E3779B97F4A7C15ull) >> (64 - bits));
}
} // namespace

void VLMFoldedTextCache::indexRecord(quint32 record)
{
    const size_t mask = slots_.size() - 1;
    size_t at = slotOf(records_[record].object, slotBits_);
    while (slots_[at] != noRecord)
        at = (at + 1) & mask;
    slots_[at] = record;
}

quint32 VLMFoldedTextCache::findRecord(const TDOObject* object)
{
    if (indexed_ < records_.size()) {
        // At most half full: made again, twice the records' places, when it would be fuller.
        if (records_.size() * 2 > slots_.size()) {
            slotBits_ = 4;
            while ((size_t(1) << slotBits_) < records_.size() * 4)
                ++slotBits_;
            slots_.assign(size_t(1) << slotBits_, noRecord);
            indexed_ = 0;
        }
        for (; indexed_ < records_.size(); ++indexed_)
            indexRecord(quint32(indexed_));
    }
    if (slots_.empty())
        return noRecord;
    const size_t mask = slots_.size() - 1;
    for (size_t at = slotOf(object, slotBits_); slots_[at] != noRecord; at = (at + 1) & mask)
        if (records_[slots_[at]].object == object)
            return slots_[at];
    return noRecord;
}

// ---- texts ----

char* VLMFoldedTextCache::allocate(size_t bytes, size_t alignment)
{
    if (!chunks_.empty()) {
        Chunk& c = chunks_.back();
        const size_t at = (c.used + alignment - 1) & ~(alignment - 1);
        if (at + bytes <= c.size) {
            c.used = at + bytes;
            held_ += qsizetype(bytes);
            return c.bytes.get() + at;
        }
    }
    const size_t size = std::max(chunkSize, bytes);
    chunks_.push_back(Chunk{std::unique_ptr<char[]>(new char[size]), size, bytes}); // not cleared: written before read
    held_ += qsizetype(bytes);
    return chunks_.back().bytes.get();
}

void VLMFoldedTextCache::store(quint32 index, Field field)
{
    const int f = int(field);
    invalidate(index, field);
    Record& record = records_[index];
    // Folded by the object (once, when its text changed or the cache brought it).
    VLMNamedObject::FoldedSearchText folded = static_cast<const VLMNamedObject*>(record.object)->foldedSearchText(indexOf(field));
    quint8 form = 0;
    char* at = nullptr;
    size_t size = 0;
    if (folded.ascii && (field == Field::Name || !readsASCIIWhereItIs_)) {
        // Short, and read for every object: lower-cased into the cache's bytes,
        // one after another, so a search reads names front to back. (So is an
        // edited note among texts the snapshot cache laid out.)
        size = size_t(folded.text.size());
        at = allocate(size, 1);
        foldASCII(folded.text, at);
        form = ownBit(f);
    } else if (folded.ascii) {
        // A note is long: read where it is, lower-cased as it is compared (no bytes of its own).
        form = asciiBit(f);
        QString& kept = kept_[index][size_t(f)];
        kept = std::move(folded.text);
        at = const_cast<char*>(reinterpret_cast<const char*>(kept.constData()));
        size = size_t(kept.size()) * 2;
    } else if (isLatin1Text(folded.text)) {
        size = size_t(folded.text.size());
        at = allocate(size, 1);
        const char16_t* in = reinterpret_cast<const char16_t*>(folded.text.constData());
        for (size_t i = 0; i < size; ++i)
            at[i] = char(in[i]);
        form = ownBit(f);
    } else {
        form = quint8(wideBit(f) | ownBit(f));
        size = size_t(folded.text.size()) * 2;
        at = allocate(size, alignof(char16_t));
        std::memcpy(at, folded.text.constData(), size);
    }
    record.text[f] = at;
    record.size[f] = quint32(size);
    record.flags = quint8((record.flags & ~(wideBit(f) | asciiBit(f) | ownBit(f))) | validBit(f) | form);
    ++folds_;
}

void VLMFoldedTextCache::invalidate(quint32 index, Field field)
{
    const int f = int(field);
    Record& record = records_[index];
    if (!(record.flags & validBit(f)))
        return;
    if (record.flags & ownBit(f))
        unused_ += qsizetype(record.size[f]);
    else if ((record.flags & asciiBit(f)) && index < kept_.size())
        kept_[index][size_t(f)] = QString(); // read where it was: none of the cache's bytes are left unused
    record.flags &= quint8(~(validBit(f) | asciiBit(f) | wideBit(f) | ownBit(f)));
}

VLMFoldedTextView VLMFoldedTextCache::foldedText(quint32 index, Field field)
{
    const int f = int(field);
    if (!(records_[index].flags & validBit(f)))
        store(index, field);
    const Record& record = records_[index];
    using Form = VLMFoldedTextView::Form;
    const Form form = (record.flags & asciiBit(f)) ? Form::UnfoldedASCII : (record.flags & wideBit(f)) ? Form::Wide : Form::Latin1;
    return {record.text[f], qsizetype(record.size[f]), form};
}

VLMFoldedTextView VLMFoldedTextCache::foldedText(const VLMNamedObject* object, Field field)
{
    return foldedText(recordIndexFor(object), field);
}

void VLMFoldedTextCache::noteObject(TDOObject* object, const QString& key, const QVariant&, const QVariant&)
{
    // Stored names and notes only; every derived change comes here too.
    if (key.size() != 4 || records_.empty())
        return;
    const bool name = key == VLMNamedObjectName;
    if (!name && key != VLMNamedObjectNote)
        return;
    if (const quint32 record = findRecord(object); record != noRecord)
        invalidate(record, name ? Field::Name : Field::Note);
}

void VLMFoldedTextCache::objectsDidChange(const QVariantMap& userInfo)
{
    if (records_.empty())
        return;
    // The texts of deleted objects are not searched (undo folds them again).
    for (TDOObject* object : TDOObjectSetFromUserInfo(userInfo, TDODeletedObjectsKey)) {
        const quint32 record = findRecord(object);
        if (record == noRecord)
            continue;
        invalidate(record, Field::Name);
        invalidate(record, Field::Note);
    }
    // No search is under way while the change is announced: the one safe moment to move texts.
    compactIfWasteful();
}

void VLMFoldedTextCache::compactIfWasteful()
{
    if (unused_ < qsizetype(chunkSize) || unused_ * 2 < held_)
        return;
    std::vector<Chunk> old = std::move(chunks_);
    chunks_.clear();
    held_ = unused_ = 0;
    for (Record& r : records_) {
        for (int f = 0; f < 2; ++f) {
            if (!(r.flags & validBit(f)) || !(r.flags & ownBit(f)))
                continue;
            char* at = allocate(r.size[f], (r.flags & wideBit(f)) ? alignof(char16_t) : 1);
            std::memcpy(at, r.text[f], r.size[f]);
            r.text[f] = at;
        }
    }
}
