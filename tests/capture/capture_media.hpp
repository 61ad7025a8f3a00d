// Media and picture helpers shared by the capture tests.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "preview/seek_decode.hpp"

namespace morvel::test {

// H.264 in MP4 with an AAC track, 160x120, 2 s, a key frame every 0.4 s.
std::string h264_mp4_with_audio();
// AAC audio alone.
std::string audio_only();
// H.264 as a raw elementary stream, which reports no duration.
std::string raw_h264();
// H.264 in MPEG-TS whose timestamps start at 10001.4 s, 160x120, 2 s.
std::string offset_mpegts();
// 1 s at 160x120 followed by 1 s at 320x240 in one MPEG-TS, written into `dir`.
std::string two_sizes_mpegts(const std::string& dir);
// The second part of two_sizes_mpegts on its own.
std::string second_part_320();
// A Matroska file whose only video track names a codec FFmpeg does not know.
std::string unknown_codec_mkv(const std::string& dir);

// The ffmpeg tool's own key-frame grab at `seconds`, as packed RGBA after
// the filters `filters` (empty: none).
std::string reference_rgba(const std::string& video, const std::string& seconds,
                           const std::string& filters = "");

// What the capture path makes of `seconds`: grab, then convert at the
// open-time size, as packed RGBA. Empty when no frame was had.
std::vector<std::uint8_t> capture_rgba(VideoDecoder& decoder, double seconds);

// The bytes of a text read from a file.
std::span<const std::uint8_t> bytes_of(const std::string& content);

// Mean absolute difference of two equally long byte sequences.
double mean_difference(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b);

}  // namespace morvel::test
