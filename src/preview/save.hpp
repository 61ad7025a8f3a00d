// The screenshot files: every capture's PNG image, encoded when it was
// taken, becomes frame_<i>.png once all captures are done.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/error.hpp"

namespace morvel {

// Creates `output` with its parents, then writes screenshot i as
// output + "/frame_" + i + ".png", skipping empty screenshots. `width` and
// `height` are the size every screenshot was encoded at: a width × 4 × height
// beyond 64 bits fails at the first screenshot before its file is touched,
// and a zero width or height is refused once the file is open, leaving it
// empty. An empty `output` means the working directory: plain "frame_<i>.png".
Status save_png(const std::string& output,
                std::span<const std::span<const std::uint8_t>> screenshots, std::uint32_t width,
                std::uint32_t height);

}  // namespace morvel
