// The encoder's output: one whole PNG file, from its signature to its IEND
// chunk, written front to back into memory kept from image to image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/memory_block.hpp"

namespace morvel {

class PngOutput {
public:
    // Empties the output and makes room for `size` bytes; new memory only
    // for an image larger than every one before. False when the system
    // refuses the memory.
    bool reset(std::size_t size);

    // Copies `bytes` behind what is there; the encoder never appends more
    // than the size it made room for.
    void append(std::span<const std::uint8_t> bytes);

    std::span<const std::uint8_t> bytes() const { return {data_, used_}; }

private:
    ScratchBuffer memory_;
    std::uint8_t* data_ = nullptr;
    std::size_t used_ = 0;
};

}  // namespace morvel
