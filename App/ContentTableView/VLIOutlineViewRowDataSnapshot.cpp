/*
 * Records which item each outline row shows, with its expansion and depth, and can later tell
 * whether the live outline still shows the same items. Making a snapshot reads the rows into
 * records and succeeds only if each one has an item; the constructor then groups the items by
 * parent, in row order. Items and the outline are held as plain pointers that own nothing.
 * Failures come back as an empty result or false, with the details in the error argument if the
 * caller passed one.
 */
#include "App/ContentTableView/VLIOutlineViewRowDataSnapshot.h"

#include <QStringList>
#include <QVariantList>
#include <algorithm>

namespace velloc {

using platform::Error;
using platform::OutlineItem;
using platform::OutlineView;

// The failure reasons are diagnostics for the log (the controller reloads
// instead of animating when a snapshot fails); nobody is shown them, so they
// are not translated.

// ---- row records ----

std::optional<VLIOutlineViewSnapshotRowRecord>
VLIOutlineViewSnapshotRowRecord::recordWithRowIndex(qint64 rowIndex, const OutlineView* outlineView, Error* outError)
{
    // A null outline takes the same path as a row without an item, so it reports the invalid row
    // code.
    OutlineItem item = outlineView ? outlineView->itemAtRow(int(rowIndex)) : nullptr;
    if (!item) {
        if (outError)
            *outError = VLIOutlineViewRowDataSnapshot::snapshotErrorWithCode(
                VLIOutlineViewRowDataSnapshotErrorInvalidRow,
                QStringLiteral("The outline view reported a nil item at row %1.").arg(rowIndex));
        return std::nullopt;
    }
    // Counting starts at the item itself: for a grandchild of a top-level item the loop runs three
    // times and gives 3.
    quint64 depth = 0;
    for (OutlineItem up = item; up; up = outlineView->parentForItem(up))
        ++depth;
    return VLIOutlineViewSnapshotRowRecord(rowIndex, item, outlineView->isItemExpanded(item), depth);
}

size_t VLIOutlineViewSnapshotRowRecord::hash() const
{
    // Mixes the same four fields that operator== compares, so equal records have equal hashes.
    // Adding a field to one means adding it to the other.
    return size_t(expanded_ ? 983 : 1061) ^ size_t(rowIndex_) ^ std::hash<OutlineItem>()(item_) ^ size_t(depth_);
}

QString VLIOutlineViewSnapshotRowRecord::description() const
{
    return QStringLiteral("VLIOutlineViewSnapshotRowRecord: rowIndex = %1, isExpanded = %2, item = <BKTreeNode:0x%3>, depth = %4")
        .arg(rowIndex_)
        .arg(expanded_ ? QStringLiteral("YES") : QStringLiteral("NO "))
        .arg(quintptr(item_), 0, 16)
        .arg(depth_);
}

// ---- snapshots ----

Error VLIOutlineViewRowDataSnapshot::snapshotErrorWithCode(int code, const QString& failureReason,
                                                           const std::vector<Error>& detailedErrors)
{
    QVariantMap userInfo;
    // An empty reason is replaced, so the user info carries a readable text in every case.
    userInfo.insert(platform::LocalizedFailureReasonErrorKey,
                    failureReason.isEmpty() ? QStringLiteral("Unknown failure reason.") : failureReason);
    // The key is left out when there are no detailed errors, so readers must allow for its
    // absence.
    if (!detailedErrors.empty()) {
        QVariantList details;
        for (const Error& error : detailedErrors)
            details.append(error.toPropertyList());
        userInfo.insert(VLIOutlineViewRowDataDetailedErrorsKey, details);
    }
    return Error(VLIOutlineViewRowDataSnapshotErrorDomain, code, userInfo);
}

std::unique_ptr<VLIOutlineViewRowDataSnapshot> VLIOutlineViewRowDataSnapshot::snapshotForOutlineView(const OutlineView* outlineView,
                                                                                                    Error* outError)
{
    if (!outlineView) {
        if (outError)
            *outError = snapshotErrorWithCode(VLIOutlineViewRowDataSnapshotErrorNoSnapshot,
                                              QStringLiteral("Snapshot is invalid because snapshot is nil, or outline view is nil."));
        return nullptr;
    }
    const int rows = outlineView->numberOfRows();
    std::vector<VLIOutlineViewSnapshotRowRecord> records;
    // The lower bound keeps a negative count from becoming a huge size_t.
    records.reserve(size_t(std::max(rows, 0)));
    std::vector<Error> rowErrors;
    // The loop goes on after a bad row, so that one failure can report each of them.
    for (int row = 0; row < rows; ++row) {
        Error rowError;
        if (auto record = VLIOutlineViewSnapshotRowRecord::recordWithRowIndex(row, outlineView, &rowError))
            records.push_back(*record);
        else
            rowErrors.push_back(rowError);
    }
    if (rowErrors.empty())
        return std::make_unique<VLIOutlineViewRowDataSnapshot>(std::move(records), outlineView);
    // A single bad row passes on its own error with the row number. With two or more, a summary
    // error carries the individual ones as its detailed errors.
    if (outError)
        *outError = rowErrors.size() == 1 ? rowErrors.front()
                                          : snapshotErrorWithCode(VLIOutlineViewRowDataSnapshotErrorInvalidRow,
                                                                  QStringLiteral("The outline view had multiple invalid rows."), rowErrors);
    return nullptr;
}

bool VLIOutlineViewRowDataSnapshot::isValidSnapshot(const VLIOutlineViewRowDataSnapshot* snapshot, const OutlineView* outlineView,
                                                    Error* outError)
{
    if (!snapshot || !outlineView) {
        if (outError)
            *outError = snapshotErrorWithCode(VLIOutlineViewRowDataSnapshotErrorNoSnapshot,
                                              QStringLiteral("Snapshot is invalid because snapshot is nil, or outline view is nil."));
        return false;
    }
    // The count comes first, because the loop below visits only recorded rows and would miss rows
    // added at the end.
    if (snapshot->numberOfRows() != outlineView->numberOfRows()) {
        if (outError)
            *outError = snapshotErrorWithCode(VLIOutlineViewRowDataSnapshotErrorMismatch,
                                              QStringLiteral("Snapshot is invalid because the number of rows no longer match."));
        return false;
    }
    for (const VLIOutlineViewSnapshotRowRecord& record : snapshot->rowData_) {
        // Compares item pointers without following them. If rows 0 and 1 have swapped items, the
        // count still matches but row 0 fails here.
        if (outlineView->itemAtRow(int(record.rowIndex())) != record.item()) {
            if (outError)
                *outError = snapshotErrorWithCode(
                    VLIOutlineViewRowDataSnapshotErrorMismatch,
                    QStringLiteral("Snapshot is invalid because the there is an unexpected item at row %1.").arg(record.rowIndex()));
            return false;
        }
    }
    return true;
}

VLIOutlineViewRowDataSnapshot::VLIOutlineViewRowDataSnapshot(std::vector<VLIOutlineViewSnapshotRowRecord> rowData,
                                                             const OutlineView* outlineView)
    : outlineView_(outlineView)
    , rowData_(std::move(rowData))
{
    // Parents are asked of the live outline, not taken from the records, so build the snapshot
    // before the outline changes. Without an outline the items are filed under nullptr. The loop
    // reads rowData_ because the parameter has been moved from.
    for (const VLIOutlineViewSnapshotRowRecord& record : rowData_)
        visibleChildItemsByItem_[outlineView_ ? outlineView_->parentForItem(record.item()) : nullptr].push_back(record.item());
}

OutlineItem VLIOutlineViewRowDataSnapshot::itemForRow(qint64 row) const
{
    // The range check makes a row of -1 or one past the end give nullptr instead of indexing
    // outside the vector.
    if (row < 0 || row >= numberOfRows())
        return nullptr;
    return rowData_[size_t(row)].item();
}

const std::vector<OutlineItem>* VLIOutlineViewRowDataSnapshot::visibleChildItemsForItem(OutlineItem parent) const
{
    // Uses find, since operator[] would insert an empty list and is not available on a const map.
    // The returned pointer refers into this snapshot and must not outlive it.
    auto found = visibleChildItemsByItem_.find(parent);
    return found == visibleChildItemsByItem_.end() ? nullptr : &found->second;
}

void VLIOutlineViewRowDataSnapshot::enumerateRowDataBreadthFirst(
    const std::function<void(const VLIOutlineViewSnapshotRowRecord&, bool& stop)>& block) const
{
    if (!block)
        return;
    // Sorts pointers to the records, which leaves rowData_ in row order, as itemForRow needs.
    std::vector<const VLIOutlineViewSnapshotRowRecord*> order;
    order.reserve(rowData_.size());
    for (const VLIOutlineViewSnapshotRowRecord& record : rowData_)
        order.push_back(&record);
    // If row 0 is A at depth 1, row 1 its child B at depth 2 and row 2 is C at depth 1, the order
    // becomes A, C, B. Parents thus come before their children.
    std::stable_sort(order.begin(), order.end(), [](const auto* a, const auto* b) {
        return a->depth() != b->depth() ? a->depth() < b->depth() : a->rowIndex() < b->rowIndex();
    });
    bool stop = false;
    for (const VLIOutlineViewSnapshotRowRecord* record : order) {
        block(*record, stop);
        // Checked after the call, so the record on which the block sets stop has still been handed
        // over.
        if (stop)
            return;
    }
}

QString VLIOutlineViewRowDataSnapshot::description() const
{
    QStringList rows;
    for (const VLIOutlineViewSnapshotRowRecord& record : rowData_)
        rows << record.description();
    return QStringLiteral("VLIOutlineViewRowDataSnapshot: rowData = (%1)").arg(rows.join(QStringLiteral(", ")));
}

} // namespace velloc
