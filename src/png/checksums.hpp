// The two checksums of a PNG file: CRC-32 for its chunks, Adler-32 for the
// zlib stream of its image data.
#pragma once

#include <cstdint>
#include <span>

namespace morvel {

std::uint32_t crc32(std::uint32_t crc, std::span<const std::uint8_t> bytes);      // start with 0
std::uint32_t adler32(std::uint32_t adler, std::span<const std::uint8_t> bytes);  // start with 1
// adler32() over `count` copies of `byte`, without reading them.
std::uint32_t adler32_repeated(std::uint32_t adler, std::uint8_t byte, std::uint64_t count);

}  // namespace morvel
