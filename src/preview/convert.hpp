// Conversion of a decoded frame to a packed RGBA pixel buffer.
#pragma once

#include "platform/error.hpp"
#include "preview/pixel_buffer.hpp"

struct AVFrame;

namespace morvel {

// Converts `frame`, read at its own size and pixel format, to RGBA at
// width × height, scaling where the sizes differ, so that every buffer has
// the size its PNG file is written at. The frame is neither kept nor freed.
Result<PixelBuffer> frame_to_rgba(const AVFrame& frame, int width, int height);

}  // namespace morvel
