// A packed RGBA picture: width × height × 4 bytes, rows without padding.
// Empty when no frame was had for its capture time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/error.hpp"
#include "platform/memory_block.hpp"

namespace morvel {

class PixelBuffer {
public:
    PixelBuffer() = default;

    // `size` zero bytes, then at least `tail_room` writable bytes that are
    // not part of the picture, where SIMD converters may write whole blocks
    // past its last row. Memory that the system refuses is memory_refused().
    static Result<PixelBuffer> zeroed(std::size_t size);
    static constexpr std::size_t tail_room = 128;

    bool empty() const { return size_ == 0; }
    std::size_t size() const { return size_; }
    std::uint8_t* data() { return block_.data(); }
    const std::uint8_t* data() const { return block_.data(); }
    std::span<const std::uint8_t> bytes() const { return {block_.data(), size_}; }

private:
    MemoryBlock block_;
    std::size_t size_ = 0;
};

}  // namespace morvel
