#include "png/chunks.hpp"

#include <algorithm>

#include "png/zlib.hpp"

namespace morvel {

void put_u32_be(std::uint8_t* bytes, std::uint32_t value) {
    bytes[0] = static_cast<std::uint8_t>(value >> 24);
    bytes[1] = static_cast<std::uint8_t>(value >> 16);
    bytes[2] = static_cast<std::uint8_t>(value >> 8);
    bytes[3] = static_cast<std::uint8_t>(value);
}

namespace {

Status write_chunk_head(PngFile& file, const ChunkType& type, std::uint32_t length) {
    std::uint8_t head[8];
    put_u32_be(head, length);
    std::copy(type, type + 4, head + 4);
    return file.write(head);
}

Status write_crc(PngFile& file, std::uint32_t crc) {
    std::uint8_t bytes[4];
    put_u32_be(bytes, crc);
    return file.write(bytes);
}

}  // namespace

Status write_chunk(PngFile& file, const ChunkType& type, std::span<const std::uint8_t> data) {
    if (auto head = write_chunk_head(file, type, static_cast<std::uint32_t>(data.size())); !head) {
        return head;
    }
    if (auto body = file.write(data); !body) return body;
    return write_crc(file, crc32(crc32(0, type), data));
}

IdatWriter::IdatWriter(PngFile& file, std::uint64_t stream_length, std::uint32_t piece_max)
    : file_(file), stream_left_(stream_length), piece_max_(piece_max) {}

Status IdatWriter::write(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        if (chunk_left_ == 0) {
            if (auto begun = begin_chunk(); !begun) return begun;
        }
        const auto piece = bytes.first(std::min<std::size_t>(bytes.size(), chunk_left_));
        if (auto written = file_.write(piece); !written) return written;
        crc_ = crc32(crc_, piece);
        chunk_left_ -= static_cast<std::uint32_t>(piece.size());
        stream_left_ -= piece.size();
        bytes = bytes.subspan(piece.size());
    }
    return {};
}

Status IdatWriter::finish() { return in_chunk_ ? end_chunk() : Status{}; }

Status IdatWriter::begin_chunk() {
    if (in_chunk_) {
        if (auto ended = end_chunk(); !ended) return ended;
    }
    chunk_left_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(stream_left_, piece_max_));
    in_chunk_ = true;
    crc_ = crc32(0, chunk_idat);
    return write_chunk_head(file_, chunk_idat, chunk_left_);
}

Status IdatWriter::end_chunk() {
    in_chunk_ = false;
    return write_crc(file_, crc_);
}

}  // namespace morvel
