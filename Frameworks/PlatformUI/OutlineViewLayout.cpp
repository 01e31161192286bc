#include "PlatformUI/OutlineViewLayout.h"

#include <algorithm>

namespace platform {

using std::size_t;

void RowOffsets::assign(const std::vector<int>& heights, int from)
{
    const size_t n = heights.size();
    const size_t kept = std::min({size_t(std::max(from, 0)), n, heights_.size()});
    heights_.resize(n);
    std::copy(heights.begin() + long(kept), heights.end(), heights_.begin() + long(kept));
    tree_.resize(n + 1);
    // Node i sums the rows [i - lowbit(i), i): the nodes up to `kept` cover
    // kept rows only and stay. The kept nodes a rebuilt one sums are those
    // of the prefix sum of `kept`, whose parents all lie past it.
    for (size_t i = kept + 1; i <= n; ++i)
        tree_[i] = heights_[i - 1];
    std::int64_t prefix = 0;
    for (size_t i = kept; i > 0; i -= (i & (~i + 1))) {
        prefix += tree_[i];
        const size_t parent = i + (i & (~i + 1));
        if (parent <= n)
            tree_[parent] += tree_[i];
    }
    total_ = prefix;
    // Linear build of the rest: each node adds itself to its parent once.
    for (size_t i = kept + 1; i <= n; ++i) {
        total_ += heights_[i - 1];
        const size_t parent = i + (i & (~i + 1));
        if (parent <= n)
            tree_[parent] += tree_[i];
    }
    topBit_ = 1;
    while (size_t(topBit_) * 2 <= n)
        topBit_ *= 2;
}

void RowOffsets::setHeight(int row, int height)
{
    const int delta = height - heights_[size_t(row)];
    if (delta == 0)
        return;
    heights_[size_t(row)] = height;
    total_ += delta;
    for (size_t i = size_t(row) + 1; i < tree_.size(); i += (i & (~i + 1)))
        tree_[i] += delta;
}

std::int64_t RowOffsets::offsetOfRow(int row) const
{
    std::int64_t sum = 0;
    for (size_t i = size_t(row); i > 0; i -= (i & (~i + 1)))
        sum += tree_[i];
    return sum;
}

int RowOffsets::rowAtOffset(std::int64_t y) const
{
    if (y < 0 || y >= total_ || heights_.empty())
        return -1;
    // Binary lifting: the largest prefix whose sum stays at or below y.
    size_t pos = 0;
    std::int64_t remaining = y;
    for (size_t step = size_t(topBit_); step > 0; step /= 2) {
        const size_t next = pos + step;
        if (next < tree_.size() && tree_[next] <= remaining) {
            pos = next;
            remaining -= tree_[next];
        }
    }
    return int(pos);
}

} // namespace platform
