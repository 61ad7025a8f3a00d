// ISA-L's vectorised checksums: the one place the encoder uses the library.
#include "png/checksums.hpp"

#include <isa-l.h>

namespace morvel {

std::uint32_t crc32(std::uint32_t crc, std::span<const std::uint8_t> bytes) {
    return crc32_gzip_refl(crc, bytes.data(), bytes.size());
}

std::uint32_t adler32(std::uint32_t adler, std::span<const std::uint8_t> bytes) {
    return isal_adler32(adler, bytes.data(), bytes.size());
}

std::uint32_t adler32_repeated(std::uint32_t adler, std::uint8_t byte, std::uint64_t count) {
    // Each byte adds itself to the first sum and the first sum to the
    // second: count copies add count × byte, and count × first + byte ×
    // count (count + 1) / 2. The factors are reduced first, so that no
    // product leaves 64 bits.
    constexpr std::uint64_t modulus = 65521;
    const std::uint64_t first = adler & 0xFFFF;
    const std::uint64_t second = adler >> 16;
    const std::uint64_t even = count % 2 == 0 ? count / 2 : (count + 1) / 2;
    const std::uint64_t other = count % 2 == 0 ? count + 1 : count;
    const std::uint64_t triangle = (even % modulus) * (other % modulus) % modulus;
    const std::uint64_t n = count % modulus;
    const std::uint64_t new_first = (first + n * byte) % modulus;
    const std::uint64_t new_second = (second + n * first + triangle * byte) % modulus;
    return static_cast<std::uint32_t>(new_second << 16 | new_first);
}

}  // namespace morvel
