// Deflate blocks (RFC 1951) made for filtered PNG rows, one piece of rows
// at a time. Filtering turns flat areas into runs of one byte and leaves
// small, unevenly spread values elsewhere, so each piece becomes one dynamic
// block: every run of at least `min_run` copies of the byte before it as
// copies of distance 1, the other bytes as literals under a Huffman code
// made for the piece. There is no other matching: on camera pictures it
// buys little and costs most of a general encoder's time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "png/bit_writer.hpp"

namespace morvel {

class DeflateWriter {
public:
    // Runs shorter than this cost more as copies than as literals, wherever
    // filtering leaves many zeros.
    static constexpr std::size_t min_run = 8;

    // Begins a stream at `out`, at most `capacity` bytes long; `out` has
    // BitWriter::slack writable bytes past them.
    void start(std::uint8_t* out, std::size_t capacity);

    // Appends the blocks of `piece`, the final block when `last`, which
    // ends the stream on a byte boundary. False, with nothing written, when
    // they would not fit into the capacity.
    bool write(std::span<const std::uint8_t> piece, bool last);

    // The stream's length so far in whole bytes.
    std::size_t length() const;

    // The Adler-32 of every byte written so far.
    std::uint32_t adler() const { return adler_; }

    // Bytes from `start` on that repeat the byte before them.
    struct Run {
        std::size_t start;
        std::size_t length;
    };

private:
    // The runs that counting a piece found, so that writing it need not look
    // for them again; a piece with more looks for the rest anew.
    static constexpr std::size_t runs_kept = 4096;
    std::array<Run, runs_kept> runs_;

    std::uint8_t* begin_ = nullptr;
    std::size_t capacity_ = 0;
    BitWriter bits_{nullptr};
    // The last byte written so far, which a run at the start of the next
    // piece repeats; none before the first piece.
    int before_ = -1;
    std::uint32_t adler_ = 1;
};

}  // namespace morvel
