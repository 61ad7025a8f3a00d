// The image data's zlib stream: our one-pass deflate, or the stored form
// when that would come out longer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "png/bit_writer.hpp"
#include "png/deflate.hpp"

namespace morvel {

class IdatWriter;

inline constexpr std::size_t stored_block_max = 65535;

// The stored form's length for n bytes: header, a 5-byte head per block
// of at most 65,535 bytes, Adler-32.
constexpr std::uint64_t stored_zlib_size(std::uint64_t n) {
    return n + 5 * ((n + stored_block_max - 1) / stored_block_max) + 6;
}

// 0x78 0x01: deflate, 32 KiB window, level field 0 (fastest).
inline constexpr std::uint8_t zlib_header[2] = {0x78, 0x01};

// Writes the head of a stored deflate block of `length` bytes into `head`.
void stored_block_head(std::uint8_t head[5], std::size_t length, bool final);

// Writes the stored form of the rows of `rgba`, each `row_len` bytes, to
// `idat`: every row unfiltered behind a filter byte 0, `filtered_size`
// bytes in all, in stored blocks of 65,535 bytes.
void write_stored(IdatWriter& idat, std::span<const std::uint8_t> rgba, std::size_t row_len,
                  std::uint64_t filtered_size);

// A zlib stream (RFC 1950) around our deflate blocks: the header, the
// blocks of every piece, the Adler-32 of all input.
class ZlibDeflater {
public:
    // Writable bytes the output needs past the capped length.
    static constexpr std::size_t slack = BitWriter::slack;

    // Begins a zlib stream into `output`, whose size caps the stream: the
    // caller gives it the stored form's length, so a stream that does not
    // fit would have come out longer than the stored form. `slack` more
    // bytes past the output must be writable.
    void start(std::span<std::uint8_t> output);

    // Compresses `input` onto the stream, `last` for the final piece. False
    // once the stream has outgrown the output; the stream is then abandoned.
    bool take(std::span<const std::uint8_t> input, bool last);

    // The finished stream's length, after take() accepted the last piece.
    std::size_t length() const;

private:
    std::span<std::uint8_t> output_;
    DeflateWriter blocks_;
};

}  // namespace morvel
