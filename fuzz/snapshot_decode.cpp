// The cache (cache/snapshot.vlcache) as opening reads it: VLMDecodeSnapshotHeader,
// then VLMDecodeSnapshot into a fresh loading context, which is then finished,
// as VLMXMLDataStore::load does. The decoders take arbitrary bytes: they answer
// false, never read or allocate beyond what the bytes hold.
//
// The cache ends with a CRC-32 of the rest, which almost every mutation would
// break; so each input is tried as it is (the check itself) and again with
// its last four bytes set to the CRC of the rest, which takes the mutations
// into the decoder. What decodes must survive what the store does with it
// next: compacted into one transaction that reads back unchanged and replays,
// and cached again.
#include "ModelSupport.h"

#include <zlib.h>

#include <cstring>

namespace {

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
    if (input.size() >= 4) {
        const quint32 crc = quint32(crc32_z(0, reinterpret_cast<const Bytef*>(input.constData()), size_t(input.size() - 4)));
        if (std::memcmp(&crc, input.constData() + input.size() - 4, 4) != 0) {
            std::memcpy(input.data() + input.size() - 4, &crc, 4);
            load(input);
        }
    }
    fuzz::drainEvents();
    return 0;
}
