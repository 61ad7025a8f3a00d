// Conversion of a decoded frame to a packed RGBA picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "ffmpeg/owners.hpp"
#include "platform/error.hpp"
#include "platform/memory_block.hpp"

struct AVFrame;

namespace morvel {

// What every capture of a job is converted into: one packed picture, made at
// the first conversion and reused by every later one, and, for widths whose
// rows are not whole 64-byte blocks, the padded frame that libswscale writes
// first. Reusing them keeps a run's fresh memory to one picture's worth.
class RgbaCanvas {
public:
    // The latest conversion: width × height × 4 bytes, each pixel red,
    // green, blue, alpha, rows without padding. Empty before the first.
    std::span<const std::uint8_t> picture() const { return {picture_.data(), picture_size_}; }

private:
    friend Status frame_to_rgba(const AVFrame& frame, int width, int height, RgbaCanvas& canvas);

    // Past the picture's last row, room where libswscale's SIMD converters
    // may write whole blocks.
    static constexpr std::size_t tail_room = 128;

    MemoryBlock picture_;  // picture_size_ bytes, then tail_room more
    std::size_t picture_size_ = 0;
    ffmpeg::FramePtr padded_;
};

// Converts `frame`, read at its own size and pixel format, to RGBA at
// width × height into `canvas`, scaling where the sizes differ, so that
// every picture has the size its PNG file is written at. The frame is
// neither kept nor freed. Memory that the system refuses is memory_refused().
Status frame_to_rgba(const AVFrame& frame, int width, int height, RgbaCanvas& canvas);

}  // namespace morvel
