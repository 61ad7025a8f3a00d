// PNG chunks: length, type, data, CRC-32 of type and data.
#pragma once

#include <cstdint>
#include <span>

#include "png/output.hpp"

namespace morvel {

inline constexpr std::uint8_t png_signature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

using ChunkType = std::uint8_t[4];
inline constexpr ChunkType chunk_ihdr = {'I', 'H', 'D', 'R'};
inline constexpr ChunkType chunk_idat = {'I', 'D', 'A', 'T'};
inline constexpr ChunkType chunk_iend = {'I', 'E', 'N', 'D'};

inline constexpr std::uint32_t chunk_data_max = 2147483647;
// Length, type and CRC around a chunk's data.
inline constexpr std::uint64_t chunk_overhead = 12;

void write_chunk(PngOutput& png, const ChunkType& type, std::span<const std::uint8_t> data);

// The bytes that a zlib stream of `stream_length` bytes takes as IDAT chunks
// of at most `piece_max` bytes of data each.
std::uint64_t idat_size(std::uint64_t stream_length, std::uint32_t piece_max = chunk_data_max);

// Writes a zlib stream of known length as consecutive IDAT chunks of at
// most `piece_max` bytes of data each, in whatever pieces it arrives.
class IdatWriter {
public:
    IdatWriter(PngOutput& png, std::uint64_t stream_length,
               std::uint32_t piece_max = chunk_data_max);

    void write(std::span<const std::uint8_t> bytes);
    // After the last byte of the stream: the last chunk's CRC.
    void finish();

private:
    void begin_chunk();
    void end_chunk();

    PngOutput& png_;
    std::uint64_t stream_left_;
    std::uint32_t piece_max_;
    std::uint32_t chunk_left_ = 0;
    std::uint32_t crc_ = 0;
    bool in_chunk_ = false;
};

}  // namespace morvel
