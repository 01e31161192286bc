#pragma once
// Text folded for search, computed once per object and kept.
//
// Folding is VLMFoldedForSearch's (compatibility decomposition, marks
// dropped, case folded): "Café" and "CAFE" both read "cafe". Folding every
// name and note again on every search made a search of 100,000 actions take
// about a second, so the folded name and note of each action, folder and tag
// are kept, one cache per editing context (its extension
// VLMFoldedTextCacheExtensionKey), made on first use: opening and editing pay
// nothing until someone searches.
//
// Staying right: the cache is one of the context's value-change handlers,
// which hear every change of a stored value as it happens (edits, undo,
// redo, cascades), and drops the folded text of a name or note that changed;
// it is taken again when next asked for. A reset empties the cache. (A load
// applies values without telling handlers, which only ever happens in a
// fresh context, before any search.)
//
// Folding itself is the objects' (VLMNamedObject::foldedSearchText): an edit
// folds the text it changes, the snapshot cache brings the folded text of
// every name and note with it, so the first search after opening folds
// nothing. ASCII text (nearly all) folds to itself lower-cased: an ASCII
// name is lower-cased into the cache's bytes (names are short and read for
// every object, so they are best read one after another); for an ASCII note
// the cache keeps no bytes of its own but reads the plain text where it is,
// lower-casing as it compares.
//
// Staying fast: a search asks for every object once, usually in the order it
// asked last time (a fetch walks the objects the same way each time). The
// cache keeps one record per object (where its folded texts are) in the order
// objects were first asked for, the folded bytes one after another in that
// order, and remembers per thread the cache and record last asked for: the
// next object in that order is found without reading the object at all, and
// records are read front to back (a fetch walks objects in the order they
// were registered, which for a load is the order of their memory). Other text
// whose folded characters all fit Latin-1 is kept as Latin-1 bytes and
// searched byte-wise. GUI thread only, like the context (each thread that
// searches its own context remembers its own cache).
//
// After opening with the snapshot cache, the records are already made: the
// decoder laid out every name and note of a segment in one block and made a
// record for each object (Store/VLMLoadedSearchText.h), which this cache takes
// over when it is made, with those of objects changed since marked not valid;
// the first search then reads the objects' texts in the order they lie in
// memory and reads no object. Texts folded again after that (an edit) are
// copied into the cache's own bytes, lower-cased when ASCII.

#include "Platform/ObservationToken.h"
#include "VellocModel/TesselDataObjects/TDOEditingContext.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringView>
#include <array>
#include <memory>
#include <vector>

class TDOObject;
class VLMEditingContext;
class VLMNamedObject;
struct VLMSearchTextRecord; // Store/VLMLoadedSearchText.h

inline const QString VLMFoldedTextCacheExtensionKey = QStringLiteral("VLMFoldedTextCache");

class VLMFoldedTextView;

// A search term folded once: the folded text, and its Latin-1 bytes when it fits.
class VLMFoldedSearchTerm {
public:
    VLMFoldedSearchTerm() = default;
    explicit VLMFoldedSearchTerm(const QString& term);

    const QString& folded() const { return folded_; }
    bool fitsLatin1() const { return fitsLatin1_; }
    bool fitsASCII() const { return fitsASCII_; }
    const QByteArray& latin1() const { return latin1_; }

private:
    QString folded_;
    QByteArray latin1_;
    bool fitsLatin1_ = true;
    bool fitsASCII_ = true;
};

// Folded text where it is kept: Latin-1 bytes, or UTF-16 code units when
// wide, or ASCII text as UTF-16 code units, not yet lower-cased.
class VLMFoldedTextView {
public:
    enum class Form : quint8 { Latin1, Wide, UnfoldedASCII };
    VLMFoldedTextView() = default;
    VLMFoldedTextView(const char* bytes, qsizetype byteSize, bool wide)
        : bytes_(bytes), size_(byteSize), form_(wide ? Form::Wide : Form::Latin1) {}
    VLMFoldedTextView(const char* bytes, qsizetype byteSize, Form form) : bytes_(bytes), size_(byteSize), form_(form) {}

    // Whether the folded term is a part of this folded text (an empty term is
    // part of every text), as QString::contains over the folded strings answers.
    bool contains(const VLMFoldedSearchTerm& term) const;
    // The folded text as a string (VLMFoldedForSearch's answer).
    QString toString() const;
    bool isWide() const { return form_ != Form::Latin1; }
    Form form() const { return form_; }
    qsizetype byteSize() const { return size_; }

private:
    QStringView wideView() const { return QStringView(reinterpret_cast<const char16_t*>(bytes_), size_ / 2); }
    const char* bytes_ = nullptr;
    qsizetype size_ = 0;
    Form form_ = Form::Latin1;
};

// One folded text that owns its bytes (for objects the cache does not keep).
class VLMFoldedText {
public:
    VLMFoldedText() = default;
    explicit VLMFoldedText(const QString& text);
    VLMFoldedTextView view() const { return {bytes_.constData(), bytes_.size(), wide_}; }
    bool contains(const VLMFoldedSearchTerm& term) const { return view().contains(term); }
    QString toString() const { return view().toString(); }

private:
    QByteArray bytes_;
    bool wide_ = false;
};

class VLMFoldedTextCache : private TDOObjectValueChangeHandler {
public:
    enum class Field : int { Name = 0, Note = 1 };

    // The context's cache, made on first use.
    static VLMFoldedTextCache* forEditingContext(VLMEditingContext* context);

    // An object's record in its context's cache (made on first use): none
    // for an object outside a context or not an action, folder or tag.
    struct Lookup {
        VLMFoldedTextCache* cache = nullptr;
        quint32 record = 0;
        explicit operator bool() const { return cache != nullptr; }
    };
    static Lookup lookup(const TDOObject* object);

    explicit VLMFoldedTextCache(VLMEditingContext* context);
    ~VLMFoldedTextCache() override;
    VLMFoldedTextCache(const VLMFoldedTextCache&) = delete;
    VLMFoldedTextCache& operator=(const VLMFoldedTextCache&) = delete;

    // The folded name or plain-text note of the looked-up object. A view
    // holds until the context next announces its changes.
    VLMFoldedTextView foldedText(quint32 record, Field field);
    // The same for an action, folder or tag of this context.
    VLMFoldedTextView foldedText(const VLMNamedObject* object, Field field);

    // For tests and benchmarks: objects with a record, texts taken so far
    // (each folded once by its object, or read as ASCII), bytes of folded
    // text held (those no longer used included; ASCII text read where it is
    // holds none), records that came with the snapshot cache, and the bytes
    // of the records and what finds them.
    qsizetype recordCount() const;
    quint64 foldCount() const { return folds_; }
    qsizetype heldBytes() const { return held_; }
    qsizetype loadedRecordCount() const { return loaded_; }
    qsizetype recordBytes() const;
    void clear();

private:
    using Record = VLMSearchTextRecord;
    struct Chunk {
        std::unique_ptr<char[]> bytes;
        size_t size = 0, used = 0;
    };
    quint32 recordIndexFor(const TDOObject* object);
    // The records of every action, folder or tag of the object's entity, in
    // the order a fetch walks them, made at once (memory asked for ahead).
    void takeEntity(const TDOEntity* entity);
    // The records the snapshot cache made, if the context has them.
    void takeLoaded();
    quint32 appendRecord(const TDOObject* object);
    // The object's record (noRecord: none), through an open-addressed table
    // of record numbers, brought up to date with the records first.
    quint32 findRecord(const TDOObject* object);
    void indexRecord(quint32 record);
    char* allocate(size_t bytes, size_t alignment);
    void store(quint32 record, Field field);
    void invalidate(quint32 record, Field field);
    void noteObject(TDOObject* object, const QString& key, const QVariant& fromValue, const QVariant& toValue) override;
    void objectsDidChange(const QVariantMap& userInfo);
    void compactIfWasteful();

    static constexpr quint32 noRecord = 0xFFFFFFFFu;
    VLMEditingContext* context_;
    std::vector<Record> records_;
    // An ASCII text read where it is, kept alive here (per record, while
    // readsASCIIWhereItIs_; else such texts are copied into the chunks).
    std::vector<std::array<QString, 2>> kept_;
    bool readsASCIIWhereItIs_ = true;
    std::vector<quint32> slots_; // records by object (noRecord: free)
    size_t indexed_ = 0;         // the records in slots_: those before
    int slotBits_ = 0;
    quint32 cursor_ = 0; // the record last asked for
    QSet<const TDOEntity*> taken_; // entities whose every object has a record
    std::vector<Chunk> chunks_;
    std::vector<QString::DataPointer> blocks_; // the snapshot's text the loaded records point into
    qsizetype held_ = 0, unused_ = 0, loaded_ = 0;
    quint64 folds_ = 0;
    platform::ObservationToken changes_;
    platform::ObservationToken reset_;
};
