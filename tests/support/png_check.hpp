// Independent checks of written PNG files: libpng decodes them, zlib
// inflates their image data, and the chunk layout is read byte by byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace morvel::test {

struct Decoded {
    bool ok = false;
    std::string message;  // libpng's complaint when not ok
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;
};

// Decodes with libpng into 8-bit RGBA.
Decoded decode_png(const std::string& path);

struct Chunk {
    std::string type;
    std::string data;
    bool crc_ok = false;
};

// The file's chunks after the signature; empty when the signature is wrong.
std::vector<Chunk> read_chunks(const std::string& file);

// The concatenated data of the IDAT chunks.
std::string idat_stream(const std::vector<Chunk>& chunks);

// The zlib stream inflated by zlib; empty on any error.
std::string inflate(const std::string& zlib, std::size_t expected_size);

std::vector<std::uint8_t> noise(std::size_t size, std::uint32_t seed);

// Sizes no PNG image can have, and the refusal each gives: the width is
// tested first.
struct ZeroSize {
    std::uint32_t width, height;
    const char* description;
};
inline constexpr ZeroSize zero_sizes[] = {
    {0, 4, R"(IoError(Custom { kind: Other, error: "Zero width not allowed" }))"},
    {0, 0, R"(IoError(Custom { kind: Other, error: "Zero width not allowed" }))"},
    {6, 0, R"(IoError(Custom { kind: Other, error: "Zero height not allowed" }))"},
};

}  // namespace morvel::test
