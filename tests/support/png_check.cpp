/*
 * Reads back PNG files for tests in three independent ways. decode_png uses libpng's simplified
 * API to decode into 8-bit RGBA. read_chunks walks the chunk layout and checks each CRC with zlib.
 * idat_stream and inflate rebuild the compressed image data and decompress it. noise gives
 * reproducible pseudo-random bytes from a seed.
 */
#include "support/png_check.hpp"

#include <png.h>
#include <zlib.h>

#include <cstring>
#include <random>

namespace morvel::test {

Decoded decode_png(const std::string& path) {
    Decoded decoded;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    // When the header read fails, ok stays false and width, height and rgba stay empty; only
    // libpng's message is kept.
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        decoded.message = image.message;
        return decoded;
    }
    image.format = PNG_FORMAT_RGBA;
    // With RGBA chosen, this size is width × height × 4: for example, 32x24 needs 3072 bytes. The
    // row stride of 0 in the next call means packed rows, which matches this size.
    decoded.rgba.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, decoded.rgba.data(), 0, nullptr) == 0) {
        decoded.message = image.message;
        return decoded;
    }
    decoded.ok = true;
    decoded.width = image.width;
    decoded.height = image.height;
    return decoded;
}

namespace {

// Reads a big-endian 32-bit value, which is how PNG stores lengths and CRCs: bytes 00 00 00 0D
// give 13.
std::uint32_t u32_at(const std::string& bytes, std::size_t offset) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value = value << 8 | static_cast<unsigned char>(bytes[offset + i]);
    }
    return value;
}

}  // namespace

std::vector<Chunk> read_chunks(const std::string& file) {
    std::vector<Chunk> chunks;
    if (file.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return chunks;
    std::size_t offset = 8;
    // Each chunk is a 4-byte length, a 4-byte type, its data and a 4-byte CRC, hence the 12 extra
    // bytes. A chunk that runs past the end stops the walk, and trailing bytes fewer than 12 are
    // ignored.
    while (offset + 12 <= file.size()) {
        const std::uint32_t length = u32_at(file, offset);
        if (offset + 12 + length > file.size()) break;
        Chunk chunk{file.substr(offset + 4, 4), file.substr(offset + 8, length), false};
        const auto* typed = reinterpret_cast<const Bytef*>(file.data() + offset + 4);
        // The CRC covers the type and the data but not the length, so hashing starts at the type
        // bytes.
        chunk.crc_ok = crc32(0, typed, 4 + length) == u32_at(file, offset + 8 + length);
        chunks.push_back(std::move(chunk));
        offset += 12 + length;
    }
    return chunks;
}

std::string idat_stream(const std::vector<Chunk>& chunks) {
    std::string stream;
    for (const auto& chunk : chunks) {
        if (chunk.type == "IDAT") stream += chunk.data;
    }
    return stream;
}

std::string inflate(const std::string& zlib, std::size_t expected_size) {
    // One spare byte means output one byte longer than expected comes back whole, so the caller's
    // size check catches it. Anything longer gives Z_BUF_ERROR and an empty result.
    std::string out(expected_size + 1, '\0');
    uLongf size = out.size();
    const int status = uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
                                  reinterpret_cast<const Bytef*>(zlib.data()), zlib.size());
    if (status != Z_OK) return {};
    out.resize(size);
    return out;
}

std::vector<std::uint8_t> noise(std::size_t size, std::uint32_t seed) {
    // A seeded mt19937 yields the same sequence on every conforming library. Each byte keeps only
    // the low 8 bits of a 32-bit draw.
    std::mt19937 random(seed);
    std::vector<std::uint8_t> bytes(size);
    for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
    return bytes;
}

}  // namespace morvel::test
