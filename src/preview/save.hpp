// The screenshot files: every non-empty pixel buffer becomes frame_<i>.png.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/error.hpp"
#include "preview/pixel_buffer.hpp"

namespace morvel {

// Creates `output` with its parents, then writes buffer i as
// output + "/frame_" + i + ".png" at width × height, skipping empty buffers.
// An empty `output` means the working directory: plain "frame_<i>.png".
Status save_png(const std::string& output, std::span<const PixelBuffer> buffers,
                std::uint32_t width, std::uint32_t height);

}  // namespace morvel
