// Fixed byte orders, whatever the processor's own: big-endian for PNG's
// numbers, little-endian for deflate's bit stream and the byte scans that
// read eight bytes as one word.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace morvel {

inline void put_u32_be(std::uint8_t* bytes, std::uint32_t value) {
    bytes[0] = static_cast<std::uint8_t>(value >> 24);
    bytes[1] = static_cast<std::uint8_t>(value >> 16);
    bytes[2] = static_cast<std::uint8_t>(value >> 8);
    bytes[3] = static_cast<std::uint8_t>(value);
}

// Byte k of the eight at `bytes` becomes bits 8k to 8k + 7.
inline std::uint64_t load_u64_le(const std::uint8_t* bytes) {
    std::uint64_t value;
    std::memcpy(&value, bytes, sizeof value);
    if constexpr (std::endian::native == std::endian::big) value = __builtin_bswap64(value);
    return value;
}

inline void store_u64_le(std::uint8_t* bytes, std::uint64_t value) {
    if constexpr (std::endian::native == std::endian::big) value = __builtin_bswap64(value);
    std::memcpy(bytes, &value, sizeof value);
}

}  // namespace morvel
