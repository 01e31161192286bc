#pragma once
// What every row of an outline showed when its rows were last brought up to
// date: the outline controller keeps one between two coalesced row updates.
// At the next update it is first checked against the live outline; only when
// it still matches row for row are each parent's previous children (from
// here) diffed with its current ones. Immutable once made.

#include "Platform/Error.h"
#include "PlatformUI/OutlineView.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace velloc {

inline const QString VLIOutlineViewRowDataSnapshotErrorDomain =
    QStringLiteral("org.velloc.Velloc3.VLIOutlineViewRowDataSnapshot.ErrorDomain");
// The per-row errors of a snapshot with several bad rows (a list of error property lists).
inline const QString VLIOutlineViewRowDataDetailedErrorsKey = QStringLiteral("detailedErrors");

enum VLIOutlineViewRowDataSnapshotErrorCode : int {
    VLIOutlineViewRowDataSnapshotErrorNoSnapshot = 1,     // no snapshot, or no outline view
    VLIOutlineViewRowDataSnapshotErrorMismatch = 2,       // the rows no longer match
    VLIOutlineViewRowDataSnapshotErrorInvalidRow = 3,     // the outline has a row without an item
};

class VLIOutlineViewSnapshotRowRecord {
public:
    // The record of one row of the outline; none (and the error) when the row has no item.
    static std::optional<VLIOutlineViewSnapshotRowRecord> recordWithRowIndex(qint64 rowIndex, const platform::OutlineView* outlineView,
                                                                             platform::Error* outError);
    VLIOutlineViewSnapshotRowRecord(qint64 rowIndex, platform::OutlineItem item, bool expanded, quint64 depth)
        : expanded_(expanded), rowIndex_(rowIndex), item_(item), depth_(depth)
    {
    }

    bool isExpanded() const { return expanded_; }
    qint64 rowIndex() const { return rowIndex_; }
    platform::OutlineItem item() const { return item_; }
    // The items on the chain from this one up to the top, itself included:
    // a top-level item has depth 1.
    quint64 depth() const { return depth_; }
    size_t hash() const;
    QString description() const;

    friend bool operator==(const VLIOutlineViewSnapshotRowRecord& a, const VLIOutlineViewSnapshotRowRecord& b)
    {
        return a.rowIndex_ == b.rowIndex_ && a.expanded_ == b.expanded_ && a.item_ == b.item_ && a.depth_ == b.depth_;
    }

private:
    bool expanded_;
    qint64 rowIndex_;
    platform::OutlineItem item_;
    quint64 depth_;
};

class VLIOutlineViewRowDataSnapshot {
public:
    // The outline's current rows; none (and the error) when a row has no item.
    static std::unique_ptr<VLIOutlineViewRowDataSnapshot> snapshotForOutlineView(const platform::OutlineView* outlineView,
                                                                                 platform::Error* outError);
    // Whether the snapshot still describes the outline: the same number of
    // rows, each showing the very same item (expansion and depth are not compared).
    static bool isValidSnapshot(const VLIOutlineViewRowDataSnapshot* snapshot, const platform::OutlineView* outlineView,
                                platform::Error* outError);
    static platform::Error snapshotErrorWithCode(int code, const QString& failureReason,
                                                 const std::vector<platform::Error>& detailedErrors = {});

    VLIOutlineViewRowDataSnapshot(std::vector<VLIOutlineViewSnapshotRowRecord> rowData, const platform::OutlineView* outlineView);

    const platform::OutlineView* outlineView() const { return outlineView_; }
    const std::vector<VLIOutlineViewSnapshotRowRecord>& rowData() const { return rowData_; }
    qint64 numberOfRows() const { return qint64(rowData_.size()); }
    // None for a row outside the records.
    platform::OutlineItem itemForRow(qint64 row) const;
    // The children that had rows under `parent` (none: the top level), in row
    // order; nullptr when it had no visible children.
    const std::vector<platform::OutlineItem>* visibleChildItemsForItem(platform::OutlineItem parent) const;
    // Every record by depth, then by row; the block may stop the walk.
    void enumerateRowDataBreadthFirst(const std::function<void(const VLIOutlineViewSnapshotRowRecord&, bool& stop)>& block) const;
    QString description() const;

    friend bool operator==(const VLIOutlineViewRowDataSnapshot& a, const VLIOutlineViewRowDataSnapshot& b)
    {
        return a.outlineView_ == b.outlineView_ && a.rowData_ == b.rowData_;
    }

private:
    // The top level is filed under no parent (nullptr).
    std::unordered_map<platform::OutlineItem, std::vector<platform::OutlineItem>> visibleChildItemsByItem_;
    const platform::OutlineView* outlineView_;
    std::vector<VLIOutlineViewSnapshotRowRecord> rowData_;
};

} // namespace velloc
