/*
 * Writes an 8-bit RGBA image as a PNG file: the signature and IHDR, then the IDAT data, then IEND,
 * then a flush. compress filters the rows a piece at a time into a reused buffer and feeds each
 * piece to ZlibDeflater, whose output is capped at the stored form's length. An empty result sends
 * write_image_data to stream the stored form instead. Both forms are sized from filtered_size, the
 * pixel bytes plus one filter byte per row, and the IDAT writer is told that length before any
 * data goes in.
 */
#include "png/writer.hpp"

#include <algorithm>

#include "png/chunks.hpp"
#include "png/file.hpp"

namespace morvel {

namespace {

// The signature must come before IHDR; width and height go big-endian into the first eight of
// IHDR's 13 bytes.
Status write_header(PngFile& file, std::uint32_t width, std::uint32_t height) {
    // Compression, filter and interlace methods stay 0: deflate, adaptive, none.
    std::uint8_t ihdr[13] = {};
    put_u32_be(ihdr, width);
    put_u32_be(ihdr + 4, height);
    ihdr[8] = 8;  // bit depth
    ihdr[9] = 6;  // colour type: truecolour with alpha
    if (auto signature = file.write(png_signature); !signature) return signature;
    return write_chunk(file, chunk_ihdr, ihdr);
}

// Streams the stored form: every row unfiltered behind a filter byte 0,
// cut into blocks of 65,535 bytes.
class StoredStream {
public:
    // `length` must equal the bytes write receives in all: each block's size is cut from what is
    // left, and only the block that empties it is marked final.
    StoredStream(IdatWriter& idat, std::uint64_t length) : idat_(idat), left_(length) {}

    Status write(std::span<const std::uint8_t> bytes) {
        adler_ = adler32(adler_, bytes);
        while (!bytes.empty()) {
            // With filtered_size 70,000, the first head announces 65,535 bytes, and the second
            // announces the remaining 4,465 with the final flag set.
            if (block_left_ == 0) {
                if (auto begun = begin_block(); !begun) return begun;
            }
            const auto piece = bytes.first(std::min(bytes.size(), block_left_));
            if (auto written = idat_.write(piece); !written) return written;
            block_left_ -= piece.size();
            bytes = bytes.subspan(piece.size());
        }
        return {};
    }

    std::uint32_t adler() const { return adler_; }

private:
    Status begin_block() {
        block_left_ = static_cast<std::size_t>(std::min<std::uint64_t>(left_, stored_block_max));
        left_ -= block_left_;
        std::uint8_t head[5];
        stored_block_head(head, block_left_, left_ == 0);
        return idat_.write(head);
    }

    IdatWriter& idat_;
    std::uint64_t left_;
    std::size_t block_left_ = 0;
    std::uint32_t adler_ = 1;
};

Status write_stored(IdatWriter& idat, std::span<const std::uint8_t> rgba, std::size_t row_len,
                    std::uint64_t filtered_size) {
    if (auto header = idat.write(zlib_header); !header) return header;
    StoredStream stream(idat, filtered_size);
    constexpr std::uint8_t unfiltered[1] = {filter_none};
    // Each step writes one filter byte and one whole row, since rgba holds exactly row_len ×
    // height bytes.
    for (std::size_t offset = 0; offset < rgba.size(); offset += row_len) {
        if (auto type = stream.write(unfiltered); !type) return type;
        if (auto row = stream.write(rgba.subspan(offset, row_len)); !row) return row;
    }
    std::uint8_t adler[4];
    put_u32_be(adler, stream.adler());
    return idat.write(adler);
}

Status write_image_data(PngFile& file, std::span<const std::uint8_t> zlib,
                        std::span<const std::uint8_t> rgba, std::size_t row_len,
                        std::uint64_t filtered_size) {
    // The IDAT payload length is fixed before any data: the stored form's computed length, or the
    // deflated stream's size.
    IdatWriter idat(file, zlib.empty() ? stored_zlib_size(filtered_size) : zlib.size());
    auto written =
        zlib.empty() ? write_stored(idat, rgba, row_len, filtered_size) : idat.write(zlib);
    if (!written) return written;
    return idat.finish();
}

}  // namespace

std::span<const std::uint8_t> PngWriter::compress(std::span<const std::uint8_t> rgba,
                                                  std::size_t row_len, std::size_t filtered_size) {
    // No decoder hands out frames too large for one deflate stream; should
    // one come, it is stored.
    if (!ZlibDeflater::takes(filtered_size)) return {};
    // Rows are filtered a cache-sized piece at a time and compressed while
    // still in cache, instead of the whole image through main memory.
    constexpr std::size_t piece_bytes = 256 * 1024;
    const std::size_t filtered_row = row_len + 1;
    const std::size_t rows = rgba.size() / row_len;
    // For width 1,000 a filtered row is 4,001 bytes, so 65 rows fill a piece; a row wider than a
    // piece still goes through one row at a time.
    const std::size_t rows_per_piece = std::max<std::size_t>(1, piece_bytes / filtered_row);
    std::uint8_t* piece = filtered_.at_least(std::min(rows, rows_per_piece) * filtered_row);
    const std::size_t stored_size = stored_zlib_size(filtered_size);
    // The deflated buffer is the stored form's size, so a deflate stream that would outgrow it
    // would not have paid, and take() fails.
    std::uint8_t* deflated = deflated_.at_least(stored_size);
    deflater_.start({deflated, stored_size});
    for (std::size_t first = 0; first < rows; first += rows_per_piece) {
        const std::size_t count = std::min(rows_per_piece, rows - first);
        filter_.filter_rows(rgba, row_len, first, count, piece);
        // A refused piece abandons deflate, and the empty span makes write_image_data fall back to
        // the stored form.
        if (!deflater_.take({piece, count * filtered_row}, first + count == rows)) return {};
    }
    return {deflated, deflater_.length()};
}

Status PngWriter::write(const std::string& path, std::span<const std::uint8_t> rgba,
                        std::uint32_t width, std::uint32_t height) {
    // The file is created before the checks, so a zero width or height leaves it empty.
    auto file = PngFile::create(path);
    if (!file) return fail(file.error());
    if (width == 0) return fail(image_error("Zero width not allowed"));
    if (height == 0) return fail(image_error("Zero height not allowed"));
    const std::size_t row_len = std::size_t{width} * 4;
    const auto pixels = rgba.first(row_len * height);
    // Width 2 and height 3 give 24 pixel bytes plus 3 filter bytes, 27 in all.
    const std::size_t filtered_size = pixels.size() + height;  // a filter byte per row
    const auto zlib = compress(pixels, row_len, filtered_size);
    if (auto header = write_header(*file, width, height); !header) return header;
    if (auto data = write_image_data(*file, zlib, pixels, row_len, filtered_size); !data) {
        return data;
    }
    if (auto end = write_chunk(*file, chunk_iend, {}); !end) return end;
    return file->flush();
}

}  // namespace morvel
