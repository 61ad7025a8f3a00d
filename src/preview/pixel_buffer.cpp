#include "preview/pixel_buffer.hpp"

#include <cstdlib>

namespace morvel {

PixelBuffer PixelBuffer::zeroed(std::size_t size) {
    PixelBuffer buffer;
    if (size == 0) return buffer;
    // calloc hands out fresh pages for large sizes without zeroing them twice.
    auto* bytes = static_cast<std::uint8_t*>(std::calloc(size, 1));
    if (bytes == nullptr) std::abort();
    buffer.data_.reset(bytes);
    buffer.size_ = size;
    return buffer;
}

}  // namespace morvel
