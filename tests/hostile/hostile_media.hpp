// Inputs nobody planned for, made from small generated media.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace morvel::test {

// 160x120 H.264 + AAC, 2 s, index up front: truncation leaves it openable.
std::string faststart_mp4();
// 160x120 MPEG-4 part 2 + MP3 in Matroska, 2 s.
std::string plain_mkv();
// H.264 in MPEG-TS, 1 s, at `size` ("160x120"), timestamps from `offset` s.
std::string transport_stream(const std::string& size, int offset);
// One PNG picture.
std::string still_png();
// MP3 audio with an attached JPEG cover picture.
std::string mp3_with_cover();
// Raw Annex B H.264: no container, no duration.
std::string raw_h264();

// The first `length` bytes of `bytes`.
std::string truncated(const std::string& bytes, std::size_t length);
// `bytes` with `flips` bits inverted at places drawn from `seed`.
std::string bit_flipped(std::string bytes, std::uint32_t seed, int flips);

}  // namespace morvel::test
