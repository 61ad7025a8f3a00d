/*
 * Checks PixelBuffer::zeroed. Buffers of many sizes come back zero-filled and writable for size
 * plus tail_room bytes, and size zero gives an empty buffer with a null data pointer. Moves carry
 * the contents along, and sizes no allocator can meet give an "Out of memory" error value.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "preview/pixel_buffer.hpp"

namespace morvel {
namespace {

// 2 << 20 is 2 MiB.
constexpr std::size_t huge_page = std::size_t{2} << 20;

// Sizes around the page and huge-page boundaries, and one 1080p picture.
TEST(PixelBuffer, ZeroedBuffersAreZeroAndWritableUpToTheirTailRoom) {
    const std::size_t sizes[] = {
        1,         4095,          4096,           huge_page - PixelBuffer::tail_room,
        huge_page, huge_page + 1, 1920 * 1080 * 4};
    for (const std::size_t size : sizes) {
        Result<PixelBuffer> made = PixelBuffer::zeroed(size);
        ASSERT_TRUE(made.has_value()) << size;
        PixelBuffer& buffer = *made;
        ASSERT_EQ(buffer.size(), size);
        ASSERT_FALSE(buffer.empty());
        const auto bytes = buffer.bytes();
        EXPECT_TRUE(std::ranges::all_of(bytes, [](std::uint8_t b) { return b == 0; })) << size;
        // The write deliberately runs tail_room bytes past size; the buffer must own those bytes,
        // so this must not fault.
        std::memset(buffer.data(), 0xab, size + PixelBuffer::tail_room);
        EXPECT_EQ(buffer.data()[size - 1], 0xab);
    }
}

TEST(PixelBuffer, EmptyAndMovedBuffers) {
    EXPECT_TRUE(PixelBuffer::zeroed(0)->empty());
    EXPECT_EQ(PixelBuffer::zeroed(0)->data(), nullptr);
    // Three huge pages, so a move of a large buffer is exercised as well as the small ones above.
    PixelBuffer first = std::move(*PixelBuffer::zeroed(3 * huge_page));
    first.data()[7] = 9;
    PixelBuffer second = std::move(first);
    EXPECT_EQ(second.size(), 3 * huge_page);
    EXPECT_EQ(second.data()[7], 9);
    // A moved-from buffer must still accept assignment.
    first = std::move(*PixelBuffer::zeroed(16));  // the moved-from buffer takes a new one
    EXPECT_EQ(first.size(), 16u);
}

// Beyond the rounding's range, and beyond any process's address space.
TEST(PixelBuffer, RefusedMemoryIsAnErrorValue) {
    // The last size, 1 << 47 bytes, is 128 TiB.
    for (const std::size_t size : {SIZE_MAX, SIZE_MAX / 2 + 1, std::size_t{1} << 47}) {
        const Result<PixelBuffer> refused = PixelBuffer::zeroed(size);
        ASSERT_FALSE(refused.has_value()) << size;
        EXPECT_EQ(describe(refused.error()), "\"Out of memory\"") << size;
    }
}

}  // namespace
}  // namespace morvel
