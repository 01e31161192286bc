#pragma once
// What the outline hands the tree controllers when it copies, pastes and
// drops: the platform's pasteboards and dragging infos wrapped as the tree
// library's core types, and the questions about a drag of rows (which nodes
// it carries). A drag of rows is recognised by its source (an outline of
// this process adopting VLIDraggingSource), never by its data.

#include "BKDataTypes/BKPasteboard.h"
#include "Platform/PasteboardItem.h"

#include <QList>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class BKTreeNode;

namespace platform {
class DraggingInfo;
class Pasteboard;
} // namespace platform

namespace velloc {

// A BKPasteboard over a platform pasteboard (the clipboard, a private one, a
// drag's). What it reads is bounded: more items than MaximumItemCount, or
// more bytes in all than MaximumTotalBytes, reads as an empty pasteboard
// that says so (exceededLimits), so a hostile clipboard cannot make the
// model parse without end. Writing clears the platform pasteboard first.
class BKPasteboardWithPlatformPasteboard : public BKPasteboard {
public:
    static constexpr qsizetype MaximumItemCount = 10000;
    static constexpr qsizetype MaximumTotalBytes = qsizetype(64) * 1024 * 1024;

    explicit BKPasteboardWithPlatformPasteboard(platform::Pasteboard& pasteboard);
    platform::Pasteboard& platformPasteboard() const { return *pasteboard_; }

    QStringList types() const override;
    QList<platform::PasteboardItem> items() const override;
    bool writeItems(const QList<platform::PasteboardItem>& items) override;
    // Whether the last read found more than the limits allow.
    bool exceededLimits() const;

private:
    platform::Pasteboard* pasteboard_;
    mutable bool exceededLimits_ = false;
};

// The tree library's view of a platform drag; the platform object stays the
// caller's and must outlive the wrapper.
std::unique_ptr<BKDraggingInfo> VLIWrapDraggingInfo(platform::DraggingInfo* info);
// The platform object behind a wrapper made by VLIWrapDraggingInfo, else none.
platform::DraggingInfo* VLIUnwrapDraggingInfo(const BKDraggingInfo* info);

// The source's draggingNodes / topDraggingNodes when the drag comes from an
// outline of this process (a VLIDraggingSource), else none.
std::optional<std::vector<BKTreeNode*>> DraggingNodesFromDraggingInfo(const BKDraggingInfo* info);
std::optional<std::vector<BKTreeNode*>> TopDraggingNodesFromDraggingInfo(const BKDraggingInfo* info);
bool IsNodeDrag(const BKDraggingInfo* info);

} // namespace velloc
