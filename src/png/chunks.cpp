/*
 * Writes PNG chunks to a PngOutput. write_chunk frames a whole buffer, while IdatWriter splits a
 * zlib stream of known total length into IDAT chunks as its bytes arrive. Each chunk's length
 * header is written before its data, and its CRC is appended when the next chunk begins or
 * finish() is called.
 */
#include "png/chunks.hpp"

#include <algorithm>

#include "png/byte_order.hpp"
#include "png/checksums.hpp"

namespace morvel {

namespace {

void write_chunk_head(PngOutput& png, const ChunkType& type, std::uint32_t length) {
    std::uint8_t head[8];
    put_u32_be(head, length);
    std::copy(type, type + 4, head + 4);
    png.append(head);
}

void write_crc(PngOutput& png, std::uint32_t crc) {
    std::uint8_t bytes[4];
    put_u32_be(bytes, crc);
    png.append(bytes);
}

}  // namespace

void write_chunk(PngOutput& png, const ChunkType& type, std::span<const std::uint8_t> data) {
    write_chunk_head(png, type, static_cast<std::uint32_t>(data.size()));
    png.append(data);
    // The CRC is chained over the type and then the data, as the chunk format requires.
    write_crc(png, crc32(crc32(0, type), data));
}

std::uint64_t idat_size(std::uint64_t stream_length, std::uint32_t piece_max) {
    const std::uint64_t chunks =
        std::max<std::uint64_t>(1, (stream_length + piece_max - 1) / piece_max);
    return stream_length + chunks * chunk_overhead;
}

IdatWriter::IdatWriter(PngOutput& png, std::uint64_t stream_length, std::uint32_t piece_max)
    : png_(png), stream_left_(stream_length), piece_max_(piece_max) {}

void IdatWriter::write(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        // chunk_left_ is 0 both before the first byte and after a chunk is filled; begin_chunk
        // closes the filled one first.
        if (chunk_left_ == 0) begin_chunk();
        const auto piece = bytes.first(std::min<std::size_t>(bytes.size(), chunk_left_));
        png_.append(piece);
        crc_ = crc32(crc_, piece);
        chunk_left_ -= static_cast<std::uint32_t>(piece.size());
        stream_left_ -= piece.size();
        bytes = bytes.subspan(piece.size());
    }
}

void IdatWriter::finish() {
    // When no byte was ever written, no chunk was opened and nothing is appended.
    if (in_chunk_) end_chunk();
}

void IdatWriter::begin_chunk() {
    if (in_chunk_) end_chunk();
    // The header announces the chunk's length up front, so the bytes passed to write must total
    // stream_length. For 10 bytes with piece_max 4, the chunks hold 4, 4 and 2.
    chunk_left_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(stream_left_, piece_max_));
    in_chunk_ = true;
    crc_ = crc32(0, chunk_idat);
    write_chunk_head(png_, chunk_idat, chunk_left_);
}

void IdatWriter::end_chunk() {
    in_chunk_ = false;
    write_crc(png_, crc_);
}

}  // namespace morvel
