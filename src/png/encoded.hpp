// A whole PNG file held in memory, from its signature to its IEND chunk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/error.hpp"
#include "platform/memory_block.hpp"

namespace morvel {

class EncodedPng {
public:
    EncodedPng() = default;  // empty: no image

    // Room for exactly `size` bytes, filled front to back by append(). A
    // refused allocation is memory_refused(), so that a run which asks for
    // more than the system gives ends with a message.
    static Result<EncodedPng> with_size(std::size_t size);

    // Copies `bytes` behind what is there; the encoder never appends more
    // than the size it asked for.
    void append(std::span<const std::uint8_t> bytes);

    bool empty() const { return size_ == 0; }
    std::span<const std::uint8_t> bytes() const { return {block_.data(), used_}; }

private:
    MemoryBlock block_;
    std::size_t size_ = 0;
    std::size_t used_ = 0;
};

}  // namespace morvel
