#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/memory_block.hpp"

namespace morvel {
namespace {

constexpr std::size_t huge_page = std::size_t{2} << 20;

bool starts_on_huge_page(const std::uint8_t* bytes) {
    return reinterpret_cast<std::uintptr_t>(bytes) % huge_page == 0;
}

// True while every page of [bytes, bytes + size) is mapped.
bool mapped(const std::uint8_t* bytes, std::size_t size) {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(bytes) / page * page;
    std::vector<unsigned char> residency((size + page - 1) / page + 1);
    return mincore(reinterpret_cast<void*>(start), size, residency.data()) == 0;
}

// Sizes on both sides of the small page and of the heap / huge-page split,
// and one 1080p picture: every byte asked for is zero and writable.
TEST(MemoryBlock, ZeroedBlocksAreZeroAndWritableOnEitherSideOfTheSplit) {
    const std::size_t sizes[] = {1,         4095,          4096,           huge_page - 1,
                                 huge_page, huge_page + 1, 1920 * 1080 * 4};
    for (const std::size_t size : sizes) {
        const Result<MemoryBlock> block = MemoryBlock::zeroed(size);
        ASSERT_TRUE(block.has_value()) << size;
        std::uint8_t* bytes = block->data();
        ASSERT_NE(bytes, nullptr) << size;
        EXPECT_TRUE(std::all_of(bytes, bytes + size, [](std::uint8_t b) { return b == 0; }))
            << size;
        std::memset(bytes, 0xab, size);
        EXPECT_EQ(bytes[size - 1], 0xab) << size;
        // Large blocks are mappings of their own, aligned so that whole
        // huge pages fit in them.
        if (size >= huge_page) {
            EXPECT_TRUE(starts_on_huge_page(bytes)) << size;
        }
    }
}

TEST(MemoryBlock, EmptyAndMovedBlocks) {
    EXPECT_EQ(MemoryBlock::zeroed(0)->data(), nullptr);
    EXPECT_EQ(MemoryBlock{}.data(), nullptr);
    MemoryBlock first = std::move(*MemoryBlock::zeroed(3 * huge_page));
    first.data()[7] = 9;
    MemoryBlock second = std::move(first);
    EXPECT_EQ(first.data(), nullptr);
    EXPECT_EQ(second.data()[7], 9);
    first = std::move(*MemoryBlock::zeroed(16));  // the moved-from block takes a new one
    first.data()[15] = 1;
    second = std::move(first);  // the mapped block is released, the heap one taken
    EXPECT_EQ(second.data()[15], 1);
}

// A mapped block gives back all of its pages, not only the first.
TEST(MemoryBlock, AMappedBlockIsUnmappedWhole) {
    const std::size_t size = 3 * huge_page + 4096;
    std::uint8_t* bytes = nullptr;
    {
        const Result<MemoryBlock> block = MemoryBlock::zeroed(size);
        ASSERT_TRUE(block.has_value());
        bytes = block->data();
        ASSERT_TRUE(mapped(bytes, size));
    }
    errno = 0;
    EXPECT_FALSE(mapped(bytes + size - 4096, 4096));
    EXPECT_EQ(errno, ENOMEM);
}

// Beyond the rounding's range, and beyond any process's address space.
TEST(MemoryBlock, RefusedMemoryIsAnErrorValue) {
    for (const std::size_t size : {SIZE_MAX, SIZE_MAX / 2 + 1, std::size_t{1} << 47}) {
        const Result<MemoryBlock> refused = MemoryBlock::zeroed(size);
        ASSERT_FALSE(refused.has_value()) << size;
        EXPECT_EQ(describe(refused.error()), "\"Out of memory\"") << size;
    }
}

// Kept from use to use: the same memory, not cleared, while no use asks for
// more; a fresh block, from the heap or mapped as its size says, when one does.
TEST(ScratchBuffer, GrowsOnlyWhenAUseNeedsMore) {
    ScratchBuffer scratch;
    std::uint8_t* small = scratch.at_least(100);
    ASSERT_NE(small, nullptr);
    small[99] = 5;
    EXPECT_EQ(scratch.at_least(40), small);
    EXPECT_EQ(scratch.at_least(100), small);
    EXPECT_EQ(small[99], 5);

    std::uint8_t* large = scratch.at_least(huge_page + 1);
    ASSERT_NE(large, nullptr);
    EXPECT_TRUE(starts_on_huge_page(large));
    EXPECT_EQ(large[huge_page], 0);
    std::memset(large, 1, huge_page + 1);
    EXPECT_EQ(scratch.at_least(100), large);
}

TEST(ScratchBuffer, ARefusalLeavesItEmptyAndUsable) {
    ScratchBuffer scratch;
    std::uint8_t* held = scratch.at_least(huge_page);
    ASSERT_NE(held, nullptr);
    std::memset(held, 7, huge_page);
    EXPECT_EQ(scratch.at_least(SIZE_MAX), nullptr);
    std::uint8_t* again = scratch.at_least(16);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again[15], 0);  // a fresh block: the one held before is gone
}

}  // namespace
}  // namespace morvel
