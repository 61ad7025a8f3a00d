/*
 * Encodes an RGBA image into a whole PNG file held in output_. compress() filters the rows a piece
 * at a time into filtered_ and hands each piece to the deflater, whose room in deflated_ is the
 * stored stream's length. When the deflater refuses a piece, compress() returns an empty span and
 * encode() writes the stored form straight from the pixels instead. encode() then sizes output_
 * exactly, and writes the signature and IHDR, the stream through IdatWriter, and IEND, in that
 * order.
 */
#include "png/encoder.hpp"

#include <algorithm>

#include "png/byte_order.hpp"
#include "png/chunks.hpp"
#include "png/file.hpp"

namespace morvel {

namespace {

constexpr std::uint64_t ihdr_length = 13;

// Signature, IHDR, the image data's IDAT chunks, IEND.
std::uint64_t file_size(std::uint64_t stream_length) {
    // chunk_overhead is counted once for IHDR and once for IEND; idat_size covers the IDAT chunks
    // that hold the stream.
    return sizeof png_signature + chunk_overhead + ihdr_length + idat_size(stream_length) +
           chunk_overhead;
}

void write_header(PngOutput& png, std::uint32_t width, std::uint32_t height) {
    // Compression, filter and interlace methods stay 0: deflate, adaptive, none.
    std::uint8_t ihdr[ihdr_length] = {};
    put_u32_be(ihdr, width);
    put_u32_be(ihdr + 4, height);
    ihdr[8] = 8;  // bit depth
    ihdr[9] = 6;  // colour type: truecolour with alpha
    png.append(png_signature);
    write_chunk(png, chunk_ihdr, ihdr);
}

}  // namespace

Result<std::span<const std::uint8_t>> PngEncoder::compress(std::span<const std::uint8_t> rgba,
                                                           std::size_t row_len,
                                                           std::size_t filtered_size) {
    // Rows are filtered a cache-sized piece at a time and compressed while
    // still in cache, instead of the whole image through main memory.
    constexpr std::size_t piece_bytes = 256 * 1024;
    const std::size_t filtered_row = row_len + 1;
    const std::size_t rows = rgba.size() / row_len;
    // At least one row per piece, so rows wider than piece_bytes still advance; for example, width
    // 1000 gives filtered_row 4001 and 262144 / 4001 = 65 rows per piece.
    const std::size_t rows_per_piece = std::max<std::size_t>(1, piece_bytes / filtered_row);
    // Sized for the smaller of the whole image and one piece, so a small image takes only its own
    // rows.
    std::uint8_t* piece = filtered_.at_least(std::min(rows, rows_per_piece) * filtered_row);
    const std::size_t stored_size = stored_zlib_size(filtered_size);
    // The stored length is the capacity, so a deflated stream that would not be shorter is given
    // up; the slack bytes are room the deflater may write past it.
    std::uint8_t* deflated = deflated_.at_least(stored_size + ZlibDeflater::slack);
    if (piece == nullptr || deflated == nullptr || !filter_.reserve(row_len)) {
        return fail(memory_refused());
    }
    deflater_.start({deflated, stored_size});
    for (std::size_t first = 0; first < rows; first += rows_per_piece) {
        const std::size_t count = std::min(rows_per_piece, rows - first);
        filter_.filter_rows(rgba, row_len, first, count, piece);
        // The last piece is flagged so that its block ends the stream; a refused piece gives the
        // empty span that selects the stored form.
        if (!deflater_.take({piece, count * filtered_row}, first + count == rows)) {
            return std::span<const std::uint8_t>{};
        }
    }
    return std::span<const std::uint8_t>{deflated, deflater_.length()};
}

Result<std::span<const std::uint8_t>> PngEncoder::encode(std::span<const std::uint8_t> rgba,
                                                         std::uint32_t width,
                                                         std::uint32_t height) {
    if (auto sized = refuse_zero_size(width, height); !sized) return fail(sized.error());
    const std::size_t row_len = std::size_t{width} * 4;
    // first() needs rgba to hold at least row_len × height bytes, and reads no more.
    const auto pixels = rgba.first(row_len * height);
    const std::size_t filtered_size = pixels.size() + height;  // a filter byte per row
    const Result<std::span<const std::uint8_t>> zlib = compress(pixels, row_len, filtered_size);
    if (!zlib) return fail(zlib.error());
    const bool stored = zlib->empty();
    // The stored length follows from filtered_size alone, so output_ can be sized before the
    // stored form is written.
    const std::uint64_t stream_length = stored ? stored_zlib_size(filtered_size) : zlib->size();

    // file_size() is exact, so the appends below fill output_ to its end.
    if (!output_.reset(file_size(stream_length))) return fail(memory_refused());
    write_header(output_, width, height);
    IdatWriter idat(output_, stream_length);
    if (stored) {
        write_stored(idat, pixels, row_len, filtered_size);
    } else {
        idat.write(*zlib);
    }
    idat.finish();
    write_chunk(output_, chunk_iend, {});
    return output_.bytes();
}

}  // namespace morvel
