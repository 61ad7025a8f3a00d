// The output side of the PNG encoder: an encoded image written as one file,
// every failure an image-encoding error.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/error.hpp"

namespace morvel {

// The image-encoding error for one of the encoder's own messages.
Error image_error(std::string message);

// A width of 0 is refused, then a height of 0: no PNG image has either.
Status refuse_zero_size(std::uint32_t width, std::uint32_t height);

// Writes the encoded image `png` as the file `path`, opened write-only,
// created (mode 0666 less the umask) or cut to length 0, close-on-exec. A
// width or height of 0 is refused after the open, which leaves the file
// empty; a failed write names the system's message for its error.
Status write_png_file(const std::string& path, std::span<const std::uint8_t> png,
                      std::uint32_t width, std::uint32_t height);

}  // namespace morvel
