#pragma once
// Row offsets of an outline: a Fenwick tree over integral row heights.
// "y of row" and "row at y" are O(log n); one row's height changes in
// O(log n); rebuilding after rows were inserted or removed is linear in the
// rows from the first one that changed, done at most once per layout.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

class RowOffsets {
public:
    // Replaces every height (heights must be at least 1). The rows before
    // `from` must have the heights they have now: only the rest of the index
    // is built again, so a change near the end costs little at any size.
    void assign(const std::vector<int>& heights, int from = 0);
    int size() const { return int(heights_.size()); }
    int heightOfRow(int row) const { return heights_[size_t(row)]; }
    void setHeight(int row, int height);
    // The sum of the heights of the rows before `row` (row may equal size()).
    std::int64_t offsetOfRow(int row) const;
    std::int64_t totalHeight() const { return total_; }
    // The row whose span [offset, offset + height) holds y; -1 when y is
    // above the first row or at or below the end of the last.
    int rowAtOffset(std::int64_t y) const;

private:
    std::vector<int> heights_;
    std::vector<std::int64_t> tree_; // 1-based Fenwick sums
    std::int64_t total_ = 0;
    int topBit_ = 0;
};

} // namespace platform
