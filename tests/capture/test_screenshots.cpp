#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "preview/screenshots.hpp"

namespace morvel {
namespace {

std::vector<std::uint8_t> image(std::size_t size, std::uint8_t seed) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
    return bytes;
}

// Copies stay whole and in order wherever they land: in one block, at a
// block's end, or in a block of their own when larger than a block.
TEST(Screenshots, HoldCopiesOfEveryImageInOrder) {
    const std::vector<std::vector<std::uint8_t>> images = {
        image(10, 1),        {}, image(20u << 20, 2), image(13u << 20, 3),
        image(40u << 20, 4), {}, image(1, 5)};
    Screenshots screenshots;
    ASSERT_TRUE(screenshots.reserve(images.size()));
    for (const auto& png : images) {
        if (png.empty()) {
            screenshots.add_none();
        } else {
            ASSERT_TRUE(screenshots.add(png));
        }
    }
    ASSERT_EQ(screenshots.all().size(), images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        EXPECT_TRUE(std::ranges::equal(screenshots.all()[i], images[i])) << i;
    }
}

TEST(Screenshots, ACountBeyondAnyListIsRefused) {
    Screenshots screenshots;
    const Status reserved = screenshots.reserve(std::numeric_limits<std::uint64_t>::max());
    ASSERT_FALSE(reserved);
    EXPECT_EQ(describe(reserved.error()), "\"Too many screenshots requested\"");
}

// A list the machine could hold is refused only by memory in short supply.
TEST(Screenshots, AListRefusedIsTooManyOnlyBeyondTheMachinesMemory) {
    EXPECT_EQ(describe(list_refused(16)), "\"Out of memory\"");
    EXPECT_EQ(describe(list_refused(std::uint64_t{1} << 62)), "\"Too many screenshots requested\"");
}

}  // namespace
}  // namespace morvel
