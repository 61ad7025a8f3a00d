#include "png/zlib.hpp"

#include <isa-l.h>

#include <algorithm>
#include <iterator>

#include "png/chunks.hpp"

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

void stored_block_head(std::uint8_t head[5], std::size_t length, bool final) {
    const auto len = static_cast<std::uint16_t>(length);
    const auto nlen = static_cast<std::uint16_t>(~len);
    head[0] = final ? 1 : 0;  // BFINAL, block type 00 (stored)
    head[1] = static_cast<std::uint8_t>(len);
    head[2] = static_cast<std::uint8_t>(len >> 8);
    head[3] = static_cast<std::uint8_t>(nlen);
    head[4] = static_cast<std::uint8_t>(nlen >> 8);
}

void ZlibDeflater::start(std::span<std::uint8_t> output) {
    output_ = output;
    std::copy(std::begin(zlib_header), std::end(zlib_header), output.data());
    constexpr std::size_t framing = sizeof zlib_header + 4;  // the header and Adler-32
    blocks_.start(output.data() + sizeof zlib_header,
                  output.size() > framing ? output.size() - framing : 0);
}

bool ZlibDeflater::take(std::span<const std::uint8_t> input, bool last) {
    if (!blocks_.write(input, last)) return false;
    if (last) put_u32_be(output_.data() + sizeof zlib_header + blocks_.length(), blocks_.adler());
    return true;
}

std::size_t ZlibDeflater::length() const { return sizeof zlib_header + blocks_.length() + 4; }

}  // namespace morvel
