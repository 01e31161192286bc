/*
 * Adapts the platform's pasteboards and drags to the tree library's interfaces. A pasteboard read
 * passes through items(), which applies the size limits and records whether they were exceeded;
 * types() is built on it, so both give the same bounded view. A wrapped drag forwards its
 * questions to the platform object and builds its pasteboard wrapper on demand. The node queries
 * look only at the drag's source object, so they never read the pasteboard.
 */
#include "App/ContentTableView/VLIPasteboardSupport.h"

#include "App/ContentTableView/VLIDraggingSource.h"
#include "PlatformUI/Dragging.h"

#include <QMimeData>
#include <QWidget>
#include "PlatformUI/Pasteboard.h"

namespace velloc {

// ---- the pasteboard ----

BKPasteboardWithPlatformPasteboard::BKPasteboardWithPlatformPasteboard(platform::Pasteboard& pasteboard)
    : pasteboard_(&pasteboard)
{
}

QList<platform::PasteboardItem> BKPasteboardWithPlatformPasteboard::items() const
{
    // Cleared first, so the flag describes this read alone; types() also comes through here and
    // resets it.
    exceededLimits_ = false;
    QList<platform::PasteboardItem> items = pasteboard_->pasteboardItems();
    if (items.size() > MaximumItemCount) {
        exceededLimits_ = true;
        return {};
    }
    qsizetype total = 0;
    for (const platform::PasteboardItem& item : std::as_const(items)) {
        for (auto it = item.representations().cbegin(); it != item.representations().cend(); ++it) {
            // A type name counts two bytes per UTF-16 unit, its data one per byte. The sum is
            // tested after each representation, so a total of exactly 67108864 passes and one byte
            // more empties the whole result, not just the item that went over.
            total += it.key().size() * 2 + it.value().size();
            if (total > MaximumTotalBytes) {
                exceededLimits_ = true;
                return {};
            }
        }
    }
    return items;
}

QStringList BKPasteboardWithPlatformPasteboard::types() const
{
    QStringList result;
    for (const platform::PasteboardItem& item : items())
        for (const QString& type : item.types())
            if (!result.contains(type))
                result.append(type);
    return result;
}

bool BKPasteboardWithPlatformPasteboard::writeItems(const QList<platform::PasteboardItem>& items)
{
    // The old contents are gone even when the write below fails and false is returned.
    pasteboard_->clearContents();
    return pasteboard_->writeObjects(items);
}

bool BKPasteboardWithPlatformPasteboard::exceededLimits() const
{
    return exceededLimits_;
}

// ---- the dragging info ----

namespace {

class WrappedDraggingInfo final : public BKDraggingInfo {
public:
    explicit WrappedDraggingInfo(platform::DraggingInfo* info) : info_(info) {}
    QObject* draggingSource() const override { return info_->draggingSource(); }
    // The platform's bits are the tree library's.
    unsigned draggingSourceOperationMask() const override { return info_->draggingSourceOperationMask(); }
    BKPasteboard* draggingPasteboard() const override
    {
        // Built at the first request and kept, so repeated calls return the same object with its
        // exceededLimits state. The wrapper owns it: the pointer dies with this dragging info. A
        // drag without a pasteboard is asked again next time.
        if (!pasteboard_) {
            if (platform::Pasteboard* pasteboard = info_->draggingPasteboard())
                pasteboard_ = std::make_unique<BKPasteboardWithPlatformPasteboard>(*pasteboard);
        }
        return pasteboard_.get();
    }
    platform::DraggingInfo* info() const { return info_; }

private:
    platform::DraggingInfo* info_;
    mutable std::unique_ptr<BKPasteboardWithPlatformPasteboard> pasteboard_;
};

const VLIDraggingSource* draggingSourceOf(const BKDraggingInfo* info)
{
    QObject* source = info ? info->draggingSource() : nullptr;
    // A cross cast: VLIDraggingSource is looked for beside QObject in the source's actual class,
    // so a foreign source gives null.
    return source ? dynamic_cast<const VLIDraggingSource*>(source) : nullptr;
}

} // namespace

std::unique_ptr<BKDraggingInfo> VLIWrapDraggingInfo(platform::DraggingInfo* info)
{
    if (!info)
        return nullptr;
    return std::make_unique<WrappedDraggingInfo>(info);
}

platform::DraggingInfo* VLIUnwrapDraggingInfo(const BKDraggingInfo* info)
{
    const auto* wrapped = dynamic_cast<const WrappedDraggingInfo*>(info);
    return wrapped ? wrapped->info() : nullptr;
}

std::optional<std::vector<BKTreeNode*>> DraggingNodesFromDraggingInfo(const BKDraggingInfo* info)
{
    if (const VLIDraggingSource* source = draggingSourceOf(info))
        return source->draggingNodes();
    return std::nullopt;
}

std::optional<std::vector<BKTreeNode*>> TopDraggingNodesFromDraggingInfo(const BKDraggingInfo* info)
{
    if (const VLIDraggingSource* source = draggingSourceOf(info))
        return source->topDraggingNodes();
    return std::nullopt;
}

bool IsNodeDrag(const BKDraggingInfo* info)
{
    // True even when the source answers an empty list, since only the kind of source decides.
    return DraggingNodesFromDraggingInfo(info).has_value();
}

} // namespace velloc
