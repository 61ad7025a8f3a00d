/*
 * Holds a PNG file in one zeroed block sized up front; append() copies bytes in behind the earlier
 * ones, and bytes() shows only what has been appended.
 */
#include "png/encoded.hpp"

#include <cstring>
#include <utility>

namespace morvel {

Result<EncodedPng> EncodedPng::with_size(std::size_t size) {
    EncodedPng png;
    // A size of 0 allocates nothing and leaves the image empty().
    if (size == 0) return png;
    Result<MemoryBlock> block = MemoryBlock::zeroed(size);
    if (!block) return fail(block.error());
    png.block_ = std::move(*block);
    png.size_ = size;
    return png;
}

void EncodedPng::append(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return;  // an empty span may have no data pointer
    std::memcpy(block_.data() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
}

}  // namespace morvel
