/*
 * Makes zeroed pixel buffers with tail room past the picture; a size of zero stays empty and
 * allocates nothing.
 */
#include "preview/pixel_buffer.hpp"

#include <cstdint>
#include <utility>

namespace morvel {

Result<PixelBuffer> PixelBuffer::zeroed(std::size_t size) {
    PixelBuffer buffer;
    if (size == 0) return buffer;
    // Keeps size + tail_room from wrapping past SIZE_MAX.
    if (size > SIZE_MAX - tail_room) return fail(memory_refused());
    Result<MemoryBlock> block = MemoryBlock::zeroed(size + tail_room);
    if (!block) return fail(block.error());
    buffer.block_ = std::move(*block);
    buffer.size_ = size;
    return buffer;
}

}  // namespace morvel
