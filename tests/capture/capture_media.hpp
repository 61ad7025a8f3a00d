// Media and picture helpers shared by the capture tests.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "preview/seek_decode.hpp"

namespace morvel::test {

// 1 s at 160x120 followed by 1 s at 320x240 in one MPEG-TS, written into `dir`.
std::string two_sizes_mpegts(const std::string& dir);
// A Matroska file whose only video track names a codec FFmpeg does not know.
std::string unknown_codec_mkv(const std::string& dir);

// Numbered frames: a lavfi input of `seconds` at `rate` frames a second whose
// frame n shows its number twice in flat gray, on the left half: luma
// 16 + levels × n above and 16 + levels × (last − n) below, so that a picture
// decoded from missing references, which is flat, tells no number. The
// right half is flat too, a fixed texture, or fresh noise in every frame
// (which makes every frame large, so that an MPEG-PS gives each its own
// timestamp).
enum class RightHalf { flat, texture, noise };
std::string numbered_frames(int seconds, int rate, int levels, RightHalf right = RightHalf::flat);

// The number a decoded numbered frame shows, read from its luma; none when
// the two halves disagree.
std::optional<int> frame_number(const AVFrame& frame, int levels, int frames);

// The number shown by what a grab at `seconds` decodes; none without a frame.
std::optional<int> captured_frame_number(VideoDecoder& decoder, double seconds, int levels,
                                         int frames);

// The best video stream's packets and the container's shape, as the ffprobe
// tool reads them.
struct ProbedPacket {
    std::optional<std::int64_t> pts;
    std::optional<std::int64_t> dts;
    std::int64_t duration = 0;
    bool key = false;
};
struct ProbedVideo {
    double start_time = 0.0;
    double duration = 0.0;
    AVRational time_base{};
    std::vector<ProbedPacket> packets;
};
ProbedVideo probe_video(const std::string& path);

// The ffmpeg tool's own key-frame grab at `seconds`, as packed RGBA after
// the filters `filters` (empty: none).
std::string reference_rgba(const std::string& video, const std::string& seconds,
                           const std::string& filters = "");

// The capture times of `count` screenshots over the decoder's duration.
std::vector<double> schedule_of(VideoDecoder& decoder, std::uint64_t count);

// What the capture path makes of `seconds`: grab, then convert at the
// open-time size, as packed RGBA. Empty when no frame was had.
std::vector<std::uint8_t> capture_rgba(VideoDecoder& decoder, double seconds);

// The bytes of a text read from a file.
std::span<const std::uint8_t> bytes_of(const std::string& content);

// Mean absolute difference of two equally long byte sequences.
double mean_difference(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b);

}  // namespace morvel::test
