// The row offsets index built again from the first row that changed must
// answer exactly as one built from nothing, whatever the rows before it and
// wherever the change falls against the index's power-of-two spans.

#include "PlatformUI/OutlineViewLayout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

using namespace platform;

namespace {

void expectSameAsFullBuild(const RowOffsets& partial, const std::vector<int>& heights, const char* step)
{
    RowOffsets full;
    full.assign(heights);
    ASSERT_EQ(partial.size(), int(heights.size())) << step;
    ASSERT_EQ(partial.totalHeight(), full.totalHeight()) << step;
    for (int row = 0; row <= int(heights.size()); ++row) {
        ASSERT_EQ(partial.offsetOfRow(row), full.offsetOfRow(row)) << step << " row " << row;
        if (row == int(heights.size()))
            break;
        ASSERT_EQ(partial.heightOfRow(row), heights[size_t(row)]) << step << " row " << row;
        const std::int64_t top = full.offsetOfRow(row);
        for (std::int64_t y : {top, top + heights[size_t(row)] - 1})
            ASSERT_EQ(partial.rowAtOffset(y), row) << step << " y " << y;
    }
    EXPECT_EQ(partial.rowAtOffset(-1), -1) << step;
    EXPECT_EQ(partial.rowAtOffset(full.totalHeight()), -1) << step;
}

} // namespace

TEST(OutlineViewLayoutTest, IndexRebuiltFromTheFirstChangedRowMatchesAFullBuild)
{
    struct Edit {
        const char* name;
        int start;   // rows before the edit
        int at;      // where it happens
        int removed; // rows taken out at `at`
        int added;   // rows put in at `at`
        int height;  // of the rows put in
    };
    // Sizes on and beside powers of two; edits at the top, the end, on a
    // span's edge and inside one; growing and shrinking across a power of two.
    const Edit edits[] = {
        {"insert into empty", 0, 0, 0, 5, 17},
        {"append one", 15, 15, 0, 1, 30},
        {"append across a power of two", 16, 16, 0, 20, 9},
        {"insert at the top", 64, 0, 0, 3, 40},
        {"insert on a span edge", 64, 32, 0, 1, 2},
        {"insert inside a span", 100, 37, 0, 2, 55},
        {"remove the last", 33, 32, 1, 0, 0},
        {"remove down across a power of two", 70, 60, 10, 0, 0},
        {"remove every row", 9, 0, 9, 0, 0},
        {"remove from the top", 48, 0, 5, 0, 0},
        {"replace one (a move)", 128, 77, 1, 1, 23},
        {"remove near the top below a power of two", 127, 5, 1, 0, 0},
    };
    for (const Edit& e : edits) {
        std::vector<int> heights;
        for (int i = 0; i < e.start; ++i)
            heights.push_back(10 + (i * 7) % 13);
        RowOffsets offsets;
        offsets.assign(heights);
        heights.erase(heights.begin() + e.at, heights.begin() + e.at + e.removed);
        heights.insert(heights.begin() + e.at, size_t(e.added), e.height);
        offsets.assign(heights, e.at);
        expectSameAsFullBuild(offsets, heights, e.name);
    }
}

TEST(OutlineViewLayoutTest, InPlaceHeightChangesAndPartialRebuildsAgreeOverManyEdits)
{
    // In-place height changes between rebuilds, and several edits folded into
    // one rebuild from the first of them, as the outline does within a batch.
    std::mt19937 random(7);
    std::vector<int> heights(40, 20);
    RowOffsets offsets;
    offsets.assign(heights);
    for (int round = 0; round < 300; ++round) {
        size_t first = heights.size();
        const int editsInBatch = 1 + int(random() % 3);
        for (int k = 0; k < editsInBatch; ++k) {
            const size_t at = random() % (heights.size() + 1);
            if (random() % 2 == 0 && at < heights.size()) {
                const size_t count = std::min(heights.size() - at, size_t(1 + random() % 6));
                heights.erase(heights.begin() + long(at), heights.begin() + long(at + count));
            } else {
                heights.insert(heights.begin() + long(at), size_t(1 + random() % 6), int(1 + random() % 50));
            }
            first = std::min(first, at);
        }
        offsets.assign(heights, int(first));
        expectSameAsFullBuild(offsets, heights, "batch");
        if (heights.empty())
            continue;
        const size_t changed = random() % heights.size();
        heights[changed] = int(1 + random() % 50);
        offsets.setHeight(int(changed), heights[changed]);
        expectSameAsFullBuild(offsets, heights, "height change");
    }
}
