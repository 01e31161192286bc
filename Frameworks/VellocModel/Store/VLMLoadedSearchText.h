#pragma once
// The names and notes a snapshot brought, laid out for search as they were
// decoded, so the first search after opening walks memory in order.
//
// Gathering every object's name and note at the first search cost a few
// cache misses per object (the object, its values, each text's own block,
// all scattered over the heap): at 100,000 actions more than the search.
// Instead the snapshot decoder puts the text of every string of a segment in
// one block (each string an implicitly shared QString over its part of it),
// and keeps one record per action, folder and tag, in the order the objects
// are registered (the order a fetch walks them), saying where its folded
// name and note are in those blocks. The context's folded-text cache
// (Fetching/VLMFoldedText) takes the records over on its first use.
//
// Staying right: until then, this is one of the context's value-change
// handlers and remembers every object whose name or note changed (edits,
// undo, redo); the opening marks the objects the transactions replayed after
// the snapshot name (a load tells no handler). Their records are handed over
// as not valid, so their text is read from the objects again. A reset
// forgets every record.

#include "Platform/ObservationToken.h"
#include "VellocModel/TesselDataObjects/TDOEditingContext.h"

#include <QSet>
#include <QString>
#include <vector>

class TDOObject;
class VLMEditingContext;

inline const QString VLMLoadedSearchTextExtensionKey = QStringLiteral("VLMLoadedSearchText");

// Where an object's folded name (field 0) and note (field 1) are, for search:
// Latin-1 bytes, UTF-16 code units when wide, or ASCII UTF-16 not yet
// lower-cased (sizes in bytes). The flags say per field whether the record
// holds (valid), its form (wide, ASCII) and whether its bytes are the
// folded-text cache's own (which may move them).
struct VLMSearchTextRecord {
    const TDOObject* object = nullptr;
    const char* text[2] = {nullptr, nullptr};
    quint32 size[2] = {0, 0};
    quint8 flags = 0;

    static constexpr quint8 validBit(int field) { return quint8(1u << field); }
    static constexpr quint8 wideBit(int field) { return quint8(4u << field); }
    static constexpr quint8 asciiBit(int field) { return quint8(16u << field); }
    static constexpr quint8 ownBit(int field) { return quint8(64u << field); }
};

class VLMLoadedSearchText final : private TDOObjectValueChangeHandler {
public:
    // One record per action, folder and tag of a snapshot of `objects` of
    // them, filled by the decoder (each range by the thread decoding it).
    VLMLoadedSearchText(VLMEditingContext* context, size_t objects);
    ~VLMLoadedSearchText() override;
    VLMLoadedSearchText(const VLMLoadedSearchText&) = delete;
    VLMLoadedSearchText& operator=(const VLMLoadedSearchText&) = delete;

    std::vector<VLMSearchTextRecord>& records() { return records_; }
    // The text blocks the records point into, kept while the records are.
    void keepBlocks(std::vector<QString::DataPointer>&& blocks);
    // The object's name or note may differ from what was loaded.
    void markChanged(const TDOObject* object) { changed_.insert(object); }

    struct Taken {
        std::vector<VLMSearchTextRecord> records;
        std::vector<QString::DataPointer> blocks;
    };
    // The records (those of changed objects not valid) and their blocks, once.
    Taken take();

private:
    void noteObject(TDOObject* object, const QString& key, const QVariant& fromValue, const QVariant& toValue) override;

    VLMEditingContext* context_;
    std::vector<VLMSearchTextRecord> records_;
    std::vector<QString::DataPointer> blocks_;
    QSet<const TDOObject*> changed_;
    platform::ObservationToken reset_;
};
