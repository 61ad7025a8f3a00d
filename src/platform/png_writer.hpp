// Our PNG writer: 8-bit RGBA images, adaptively filtered, one-pass deflate
// at the fastest setting (stored when that does not pay), written through
// one 8,192-byte buffer.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/error.hpp"
#include "platform/png_filter.hpp"
#include "platform/png_zlib.hpp"

namespace morvel {

class PngWriter {
public:
    // Writes `rgba`, width × 4 bytes per row, top row first, as the file
    // `path`. `rgba` holds exactly width × 4 × height bytes. Every failure is
    // an image-encoding error; a width or height of 0 is refused after the
    // file has been opened, which leaves it empty.
    Status write(const std::string& path, std::span<const std::uint8_t> rgba, std::uint32_t width,
                 std::uint32_t height);

private:
    // The compressed zlib stream in deflated_, or empty for the stored form.
    std::span<const std::uint8_t> compress(std::span<const std::uint8_t> rgba,
                                           std::size_t row_len);

    RowFilter filter_;
    ZlibDeflater deflater_;
    std::vector<std::uint8_t> filtered_;
    std::vector<std::uint8_t> deflated_;
};

}  // namespace morvel
