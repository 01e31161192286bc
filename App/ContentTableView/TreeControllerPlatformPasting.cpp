/*
 * Registers a converter for foreign outliner pasteboard types that refuses each item with an
 * error, and writes tree nodes to a pasteboard. The converter passes items to
 * readPlatformPasteboardItem, whose error reaches the paste code through outError. Copying works
 * in stages: clean and sort the nodes, choose the types, build all items, and only then write, so
 * a failed item leaves the pasteboard alone.
 */
#include "App/ContentTableView/TreeControllerPlatformPasting.h"

#include "App/Tr.h"
#include "BKDataTypes/BKPasteboard.h"
#include "BKDataTypes/BKTreeController.h"
#include "BKDataTypes/BKTreeNode.h"
#include "TesselBase/TBLoadAction.h"
#include "VellocModel/Trees/VLMTreeController.h"

#include <QDebug>
#include <algorithm>

namespace velloc {

QStringList platformPasteboardTypes()
{
    return {platform::ReverseDomainPrefix + QStringLiteral(".brackle.pboard.xmloutline.items"),
            platform::ReverseDomainPrefix + QStringLiteral(".brackle.pboard.items-v3"),
            QStringLiteral("BKXMLItemPboardType")};
}

namespace {

// The underlying error is attached only when it holds something, so a caller that passes a fresh
// error gets none. withUnderlyingError returns a new value, which has to be assigned back.
platform::Error conversionFailedError(const QString& errorTitle, const platform::Error* underlying)
{
    platform::Error error(platform::VellocErrorDomain, PasteboardDataConversionFailedError,
                          {{platform::LocalizedDescriptionKey, errorTitle},
                           {platform::LocalizedFailureReasonErrorKey, Tr::tr("Data conversion failed.")}});
    if (underlying && !underlying->isNull())
        error = error.withUnderlyingError(*underlying);
    return error;
}

} // namespace

std::optional<std::vector<platform::KeyValueObservable*>>
readPlatformPasteboardItem(const platform::PasteboardItem&, const QString&, VLMXMLDataStore*, const QString& errorTitle,
                           platform::Error* outError)
{
    // These are other outliners' serialized documents in formats that are
    // not published; reading them would mean guessing at outside data.
    if (outError)
        *outError = conversionFailedError(errorTitle, outError);
    return std::nullopt;
}

void installPlatformPasteboardReader()
{
    // Makes repeated calls harmless: whichever of the load action and a direct call comes first
    // installs the converter.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    VLMTreeController::setForeignPasteboardConverter(
        platformPasteboardTypes(),
        [](const platform::PasteboardItem& item, const QString& type, platform::Error* outError)
            -> std::optional<platform::PasteboardItem> {
            // The return value can be ignored because the reader has no success path; the call is
            // made for the error it leaves in outError.
            readPlatformPasteboardItem(item, type, nullptr, Tr::tr("The items cannot be pasted."), outError);
            return std::nullopt;
        });
}

TB_LOAD_ACTION(PlatformPasteboardReader) { installPlatformPasteboardReader(); }

bool copyNodesToPasteboard(BKTreeController& tree, const std::vector<BKTreeNode*>& nodes, BKPasteboard& pasteboard,
                           const QStringList& types, platform::Error* outError)
{
    std::vector<BKTreeNode*> sorted;
    // Null entries and the root are removed first, so sorting and the tree see real rows only.
    for (BKTreeNode* node : nodes)
        if (node && !node->isRootNode())
            sorted.push_back(node);
    std::sort(sorted.begin(), sorted.end(), &BKTreeNode::precedesInTreeOrder);
    const std::vector<BKTreeNode*> top = BKTreeNode::topNodesForNodes(sorted);
    QStringList writable = tree.writablePasteboardTypesForNodes(top);
    if (!types.isEmpty()) {
        // Only what the caller asked for.
        QStringList asked;
        // Walking the tree's list rather than the caller's keeps the tree's order: writable A, B,
        // C with C, A asked for gives A, C.
        for (const QString& type : writable)
            if (types.contains(type))
                asked.append(type);
        writable = asked;
    }
    platform::Error error;
    QList<platform::PasteboardItem> items;
    if (top.empty() || writable.isEmpty()) {
        BKSetPasteboardError(&error, BKErrorCannotWriteToPasteboard);
    } else {
        for (size_t i = 0; i < top.size(); ++i) {
            // The tree gets the full sorted list along with each top node, so it can tell which
            // descendants were given too.
            std::optional<platform::PasteboardItem> item
                = tree.pasteboardItemForNode(top[i], sorted, i == 0, writable, &error);
            if (!item) {
                // One failure discards the items already made; a partial copy is never written.
                items.clear();
                if (error.isNull())
                    BKSetPasteboardError(&error, BKErrorCannotWriteToPasteboard);
                break;
            }
            items.append(*item);
        }
    }
    if (items.isEmpty() && error.isNull())
        BKSetPasteboardError(&error, BKErrorCannotWriteToPasteboard);
    // The order matters: writeItems runs only when no error is set.
    if (!error.isNull() || !pasteboard.writeItems(items)) {
        if (error.isNull())
            BKSetPasteboardError(&error, BKErrorCannotWriteToPasteboard);
        qWarning().noquote() << QStringLiteral("Failed to copy nodes to pasteboard with error: %1").arg(error.localizedDescription());
        return platform::setError(outError, error);
    }
    return true;
}

} // namespace velloc
