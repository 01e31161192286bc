#include "Platform/HugePages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

using namespace platform;

namespace {

bool allZero(const unsigned char* bytes, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        if (bytes[i])
            return false;
    return true;
}

} // namespace

TEST(HugePages, BlocksAreWholeAlignedZeroedHugePages)
{
    // Sizes below, at and past a huge page: each block is aligned, and every
    // byte of its rounded size is there, zero, and writable.
    for (const std::size_t bytes : {std::size_t(1), HugePageSize - 1, HugePageSize, HugePageSize + 1, 3 * HugePageSize}) {
        SCOPED_TRACE(bytes);
        const std::size_t rounded = roundedToHugePages(bytes);
        EXPECT_EQ(rounded % HugePageSize, 0u);
        EXPECT_GE(rounded, bytes);
        EXPECT_LT(rounded - bytes, HugePageSize);
        auto* block = static_cast<unsigned char*>(allocateHugePages(bytes));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % HugePageSize, 0u);
        EXPECT_TRUE(allZero(block, rounded));
        std::memset(block, 0xab, rounded);
        EXPECT_EQ(block[rounded - 1], 0xab);
        freeHugePages(block, bytes);
    }
}

TEST(HugePages, TheAllocatorTakesHugePagesOnlyForLargeArrays)
{
    // A large array is aligned to a huge page; the contents move with every
    // change between the heap and huge pages.
    std::vector<std::uint64_t, HugePageAllocator<std::uint64_t>> values;
    for (std::uint64_t i = 0; i < 100; ++i)
        values.push_back(i * 7);
    const std::size_t large = HugePageSize / sizeof(std::uint64_t) + 10;
    values.resize(large);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(values.data()) % HugePageSize, 0u);
    for (std::uint64_t i = 0; i < 100; ++i)
        ASSERT_EQ(values[i], i * 7);
    values.back() = 42;
    values.resize(10);
    values.shrink_to_fit();
    EXPECT_EQ(values[9], 63u);
}
