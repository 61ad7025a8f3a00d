// Conversion of a decoded frame to a packed RGBA pixel buffer.
#pragma once

#include "ffmpeg/owners.hpp"
#include "platform/error.hpp"
#include "preview/pixel_buffer.hpp"

struct AVFrame;

namespace morvel {

// What every capture of a job is converted into: one packed picture, made at
// the first conversion and reused by every later one, and, for widths whose
// rows are not whole 64-byte blocks, the padded frame that libswscale writes
// first. Reusing them keeps a run's fresh memory to one picture's worth.
struct RgbaCanvas {
    PixelBuffer picture;
    ffmpeg::FramePtr padded;
};

// Converts `frame`, read at its own size and pixel format, to RGBA at
// width × height into `canvas.picture`, scaling where the sizes differ, so
// that every picture has the size its PNG file is written at. The frame is
// neither kept nor freed. Memory that the system refuses is memory_refused().
Status frame_to_rgba(const AVFrame& frame, int width, int height, RgbaCanvas& canvas);

}  // namespace morvel
