// Our PNG encoder: 8-bit RGBA images encoded into memory as a whole file.
// Each row takes the best of Sub, Up, Average and Paeth; the filtered rows
// are deflated a cache-sized piece at a time, each piece one Huffman block
// of literals and runs (see deflate.hpp), and the stored form is written
// instead where the deflated stream would come out longer.
#pragma once

#include <cstdint>
#include <span>

#include "platform/error.hpp"
#include "png/filter.hpp"
#include "png/output.hpp"
#include "png/zlib.hpp"

namespace morvel {

class PngEncoder {
public:
    // Encodes `rgba`, width × 4 bytes per row, top row first, as a whole PNG
    // file, whose bytes stay valid until the next encode; `rgba` holds at
    // least width × 4 × height bytes, and only those are read. A width or
    // height of 0 is refused with its image-encoding error, memory that the
    // system refuses with memory_refused().
    Result<std::span<const std::uint8_t>> encode(std::span<const std::uint8_t> rgba,
                                                 std::uint32_t width, std::uint32_t height);

private:
    // The filtered rows, `filtered_size` bytes, compressed into deflated_;
    // empty when the stored form is to be written instead.
    Result<std::span<const std::uint8_t>> compress(std::span<const std::uint8_t> rgba,
                                                   std::size_t row_len, std::size_t filtered_size);

    RowFilter filter_;
    ZlibDeflater deflater_;
    ScratchBuffer filtered_;
    ScratchBuffer deflated_;
    PngOutput output_;
};

}  // namespace morvel
