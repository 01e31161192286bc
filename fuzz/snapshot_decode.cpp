// The cache (cache/snapshot.vlcache) as opening reads it: VLMDecodeSnapshotHeader,
// then VLMDecodeSnapshot into a fresh loading context, which is then finished,
// as VLMXMLDataStore::load does. The decoders take arbitrary bytes: they answer
// false, never read or allocate beyond what the bytes hold.
//
// The cache's header, segments and derived values each carry a checksum, which
// almost every mutation would break; so each input is tried as it is (the
// checks themselves) and again resealed (VLMResealSnapshot: every checksum
// made to fit where the layout still reads), which takes the mutations into
// the decoder. What decodes must survive what the store does with it
// next: searched (names and notes, read through the records the decoder laid
// out over the segments' text, which must hold each object's own folded text),
// compacted into one transaction that reads back unchanged and replays, and
// cached again.
#include "ModelSupport.h"

#include "VellocModel/Fetching/VLMFoldedText.h"

namespace {

// What the search reads for each name and note is the object's own folded text.
void checkSearchedText(VLMEditingContext* context)
{
    VLMFoldedTextCache* cache = VLMFoldedTextCache::forEditingContext(context);
    using Field = VLMFoldedTextCache::Field;
    for (const QString& entity : {VLMTaskEntityName, VLMFolderEntityName, VLMContextEntityName})
        for (TDOObject* o : context->registeredObjects(entity)) {
            const auto* named = static_cast<const VLMNamedObject*>(o);
            for (const auto& [field, index] : {std::pair{Field::Name, int(VLMNamedObject::NameIndex)},
                                               std::pair{Field::Note, int(VLMNamedObject::NoteIndex)}}) {
                const VLMNamedObject::FoldedSearchText own = named->foldedSearchText(index);
                if (cache->foldedText(named, field).toString() != (own.ascii ? own.text.toLower() : own.text))
                    fuzz::fail("the search reads another text than the object's folding");
            }
        }
}

void load(const QByteArray& data)
{
    std::vector<VLMSnapshotTransaction> covered;
    if (!VLMDecodeSnapshotHeader(data, &covered)) {
        fuzz::note("the header is refused");
        return;
    }
    std::unique_ptr<VLMEditingContext> context = fuzz::loadingContext();
    if (!VLMDecodeSnapshot(data, context.get(), true)) {
        fuzz::note("the objects are refused");
        return; // a refused cache is discarded, as the store does
    }
    context->endLoading();
    fuzz::note("loaded objects:", fuzz::objectCount(context.get()));
    // The folded text a cache brings is searched as it is (in place for
    // ASCII text): a search reads every name and note that came with it.
    fuzz::searchEverything(context.get());
    checkSearchedText(context.get());
    fuzz::checkRewritten(context.get());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray input = fuzz::bytes(data, size);
    load(input);
    const QByteArray asGiven = input;
    if (VLMResealSnapshot(&input) && input != asGiven)
        load(input);
    fuzz::drainEvents();
    return 0;
}
