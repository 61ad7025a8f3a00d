// Our PNG writer: 8-bit RGBA images, adaptively filtered, one-pass deflate
// at the fastest setting (stored when that does not pay), written through
// one 8,192-byte buffer.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/error.hpp"
#include "png/filter.hpp"
#include "png/zlib.hpp"

namespace morvel {

class PngWriter {
public:
    // Writes `rgba`, width × 4 bytes per row, top row first, as the file
    // `path`; `rgba` holds at least width × 4 × height bytes, and only those
    // are read. Every failure is
    // an image-encoding error; a width or height of 0 is refused after the
    // file has been opened, which leaves it empty.
    Status write(const std::string& path, std::span<const std::uint8_t> rgba, std::uint32_t width,
                 std::uint32_t height);

private:
    // The filtered rows, `filtered_size` bytes, compressed into deflated_;
    // empty when the stored form is to be written instead.
    std::span<const std::uint8_t> compress(std::span<const std::uint8_t> rgba, std::size_t row_len,
                                           std::size_t filtered_size);

    RowFilter filter_;
    ZlibDeflater deflater_;
    ScratchBuffer filtered_;
    ScratchBuffer deflated_;
};

}  // namespace morvel
