// What a paste reads from another application, on arbitrary bytes: the items
// document (VLMPasteboardItems::decode) and plain text (VLMTaskPaperReader).
// Either answers items or error VLMErrorPasteboardDataRefused, never a crash.
// Items it reads are inserted into a fresh database at each kind of place
// (answering the new objects or a refusal, never half an insertion), and a
// document that reads encodes to one that reads back to the same document.
#include "FuzzSupport.h"

#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Objects/VLMModel.h"
#include "VellocModel/Pasteboard/VLMPasteboardItems.h"
#include "VellocModel/Pasteboard/VLMTaskPaperReader.h"
#include "VellocModel/TesselDataObjects/TDOEntity.h"
#include "VellocModel/VLMErrors.h"

#include <QDateTime>

namespace {

size_t objectCount(const VLMEditingContext& context)
{
    size_t n = 0;
    for (const auto& entity : context.model()->entities())
        n += context.registeredObjectCount(entity->name());
    return n;
}

void insertEverywhere(const VLMPastedItems& items)
{
    using Kind = VLMPasteboardInsertionTarget::Kind;
    for (Kind kind : {Kind::Inbox, Kind::Folder, Kind::Tag}) {
        VLMEditingContext context;
        context.setClock([] { return QDateTime(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC); });
        context.setSchedulesTimeBoundaries(false);
        context.setAutomaticallyProcessesPendingChanges(false);
        const size_t before = objectCount(context);
        platform::Error error;
        const auto pasted = VLMPasteboardItems::insert(items, &context, {kind, nullptr, nullptr}, false, &error);
        context.processPendingChanges();
        if (!pasted && objectCount(context) != before)
            fuzz::fail("a refused insertion left objects behind");
        if (pasted && pasted->size() != items.items.size())
            fuzz::fail("an insertion answered another number of top-level objects than it was given");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = fuzz::bytes(data, size);
    platform::Error error;
    if (const std::optional<VLMPastedItems> items = VLMPasteboardItems::decode(input, &error)) {
        fuzz::note("read items:", QString::number(items->itemCount()));
        const QByteArray encoded = VLMPasteboardItems::encode(*items);
        const std::optional<VLMPastedItems> again = VLMPasteboardItems::decode(encoded, &error);
        if (!again)
            fuzz::fail("a document that was read does not read back once written");
        if (VLMPasteboardItems::encode(*again) != encoded)
            fuzz::fail("a document written from what was read reads back differently");
        insertEverywhere(*items);
    } else if (error.domain() != VLMErrorDomain || error.code() != VLMErrorPasteboardDataRefused) {
        fuzz::fail("items refused with another error than VLMErrorPasteboardDataRefused");
    }

    const QString text = QString::fromUtf8(input);
    if (const std::optional<VLMPastedItems> items = VLMTaskPaperReader::read(text, &error)) {
        fuzz::note("read text items:", QString::number(items->itemCount()));
        insertEverywhere(*items);
    } else if (error.domain() != VLMErrorDomain || error.code() != VLMErrorPasteboardDataRefused) {
        fuzz::fail("text refused with another error than VLMErrorPasteboardDataRefused");
    }
    return 0;
}
