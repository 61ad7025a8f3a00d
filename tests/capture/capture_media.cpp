/*
 * Test helpers that make media with the ffmpeg and ffprobe tools and judge what the capture path
 * does with it. numbered_frames builds a lavfi input whose frames show their own index in luma,
 * frame_number reads the index back, and captured_frame_number applies that to a grab. probe_video
 * parses ffprobe's compact listing, and reference_rgba, capture_rgba and mean_difference compare
 * the ffmpeg tool's key-frame picture with the capture path's byte by byte.
 */
#include "capture_media.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "preview/convert.hpp"
#include "preview/preview.hpp"
#include "support/catalogue.hpp"
#include "support/media.hpp"

namespace morvel::test {

namespace {

void write_file(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

// The value of `key=` in one line of ffprobe's compact output; none for N/A.
std::optional<std::string> field(const std::string& line, const std::string& key) {
    // The leading | makes the key match whole: |duration= is not found inside |pkt_duration=.
    const std::string marker = "|" + key + "=";
    const auto at = line.find(marker);
    if (at == std::string::npos) return std::nullopt;
    const auto begin = at + marker.size();
    // For the last field find gives npos, and substr stops at the end of the line.
    std::string value = line.substr(begin, line.find('|', begin) - begin);
    if (value == "N/A") return std::nullopt;
    return value;
}

std::optional<std::int64_t> integer_field(const std::string& line, const std::string& key) {
    const std::optional<std::string> value = field(line, key);
    if (!value) return std::nullopt;
    return std::stoll(*value);
}

// The mean luma of a block of pixels of an 8-bit YUV frame.
double mean_luma(const AVFrame& frame, int x0, int x1, int y0, int y1) {
    double sum = 0.0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) sum += frame.data[0][y * frame.linesize[0] + x];
    }
    return sum / ((x1 - x0) * (y1 - y0));
}

}  // namespace

std::string numbered_frames(int seconds, int rate, int levels, RightHalf right) {
    const std::string last = std::to_string(seconds * rate - 1);
    const std::string step = std::to_string(levels);
    // The commas are backslash-escaped for the filter graph. With levels 4 and last 49, frame 10
    // shows 56 above the middle and 16 + 4 × 39 = 172 below.
    const std::string number =
        "if(lt(Y\\,H/2)\\,16+" + step + "*N\\,16+" + step + "*(" + last + "-N))";
    std::string luma = number;
    if (right == RightHalf::texture) {
        // Texture and noise stay between 16 and 216 luma, on the right half only.
        luma = "if(lt(X\\,W/2)\\," + number + "\\,16+mod(X*X*7+Y*Y*13+X*Y\\,200))";
    } else if (right == RightHalf::noise) {
        luma = "if(lt(X\\,W/2)\\," + number + "\\,16+random(1)*200)";
    }
    return "-f lavfi -i \"nullsrc=size=96x64:rate=" + std::to_string(rate) +
           ":duration=" + std::to_string(seconds) + ",geq=lum=" + luma + ":cb=128:cr=128\"";
}

std::optional<int> frame_number(const AVFrame& frame, int levels, int frames) {
    // Inside the quarters, clear of the edges that chroma subsampling blurs.
    const int right = frame.width / 2 - 4;
    const int middle = frame.height / 2;
    const double above = mean_luma(frame, 2, right, 2, middle - 4) - 16.0;
    const double below = mean_luma(frame, 2, right, middle + 4, frame.height - 2) - 16.0;
    const double number = above / levels;
    // Lossy codecs may miss a level by one.
    if (std::fabs(number - (frames - 1 - below / levels)) > 1.0) return std::nullopt;
    if (std::fabs(number - std::round(number)) > 0.3) return std::nullopt;
    return static_cast<int>(std::lround(number));
}

std::optional<int> captured_frame_number(VideoDecoder& decoder, double seconds, int levels,
                                         int frames) {
    Result<ffmpeg::FramePtr> frame = grab_frame_at_time(decoder, seconds);
    // An error fails the check; a null frame is a valid result and gives none.
    EXPECT_TRUE(frame.has_value());
    if (!frame || !*frame) return std::nullopt;
    return frame_number(**frame, levels, frames);
}

ProbedVideo probe_video(const std::string& path) {
    TempDir dir;
    const std::string listing = dir / "packets.txt";
    // One line per stream, format and packet entry, each prefixed with its section name; the path
    // is single-quoted for the shell.
    EXPECT_EQ(shell("ffprobe -v error -select_streams v:0 -show_entries "
                    "stream=time_base:format=start_time,duration:packet=pts,dts,duration,flags "
                    "-of compact '" +
                    path + "' > '" + listing + "'"),
              0);
    ProbedVideo video;
    std::istringstream lines(read_file(listing));
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("packet|")) {
            // Missing pts or dts stay empty, a missing duration is 0, and a packet is a key packet
            // when its flags start with K.
            video.packets.push_back({integer_field(line, "pts"), integer_field(line, "dts"),
                                     integer_field(line, "duration").value_or(0),
                                     field(line, "flags").value_or("").starts_with("K")});
        } else if (line.starts_with("stream|")) {
            const std::string base = field(line, "time_base").value_or("0/0");
            // std::stoi stops at the slash: 1/90000 gives {1, 90000}; a missing base gives {0, 0}.
            video.time_base = {std::stoi(base), std::stoi(base.substr(base.find('/') + 1))};
        } else if (line.starts_with("format|")) {
            video.start_time = std::stod(field(line, "start_time").value_or("0"));
            video.duration = std::stod(field(line, "duration").value_or("0"));
        }
    }
    return video;
}

std::string two_sizes_mpegts(const std::string& dir) {
    const std::string path = dir + "/two-sizes.ts";
    // Byte concatenation of the two transport streams, so the picture size changes at one second.
    write_file(path, read_file(h264_ts_160x120_1s()) + read_file(h264_ts_320x240_1s_from_1s()));
    return path;
}

std::string unknown_codec_mkv(const std::string& dir) {
    std::string content = read_file(mpeg4_mkv_160x120_1s());
    const std::string known = "V_MPEG4/ISO/ASP";
    const auto at = content.find(known);
    EXPECT_NE(at, std::string::npos);
    // Both identifiers are 15 bytes, so the Matroska element sizes stay valid.
    if (at != std::string::npos) content.replace(at, known.size(), "V_NOSUCHCODEC/X");
    const std::string path = dir + "/unknown-codec.mkv";
    write_file(path, content);
    return path;
}

std::string reference_rgba(const std::string& video, const std::string& seconds,
                           const std::string& filters) {
    // Passthrough: a constant-rate output would drop the frames before -ss.
    const std::string name = std::filesystem::path(video).filename().string() + "-at-" + seconds +
                             (filters.empty() ? "" : "-" + filters) + ".rgba";
    const std::string filter_args = filters.empty() ? "" : " -vf " + filters;
    // -ss before -i with -noaccurate_seek starts decoding at a key frame rather than at the exact
    // time.
    return read_file(make_media(name, "-noaccurate_seek -ss " + seconds + " -i '" + video +
                                          "' -frames:v 1 -fps_mode passthrough" + filter_args +
                                          " -pix_fmt rgba -f rawvideo"));
}

std::vector<double> schedule_of(VideoDecoder& decoder, std::uint64_t count) {
    Result<std::vector<double>> times = capture_times(count, decoder.duration_seconds);
    EXPECT_TRUE(times.has_value());
    return times ? *times : std::vector<double>{};
}

std::vector<std::uint8_t> capture_rgba(VideoDecoder& decoder, double seconds) {
    Result<ffmpeg::FramePtr> frame = grab_frame_at_time(decoder, seconds);
    EXPECT_TRUE(frame.has_value());
    if (!frame || !*frame) return {};
    RgbaCanvas canvas;
    // Converted at the open-time width and height, not the frame's own, as the capture path does.
    const Status converted = frame_to_rgba(**frame, decoder.width, decoder.height, canvas);
    EXPECT_TRUE(converted.has_value()) << describe(converted.error());
    if (!converted) return {};
    return {canvas.picture().begin(), canvas.picture().end()};
}

double mean_difference(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    EXPECT_EQ(a.size(), b.size());
    // 255 is the largest possible mean, so a size mismatch or empty input fails any closeness
    // check.
    if (a.size() != b.size() || a.empty()) return 255.0;
    double total = 0.0;
    // Widened to int so 3 − 200 gives -197 and abs 197 rather than an unsigned wrap.
    for (std::size_t i = 0; i < a.size(); ++i) total += std::abs(int{a[i]} - int{b[i]});
    return total / static_cast<double>(a.size());
}

std::span<const std::uint8_t> bytes_of(const std::string& content) {
    return {reinterpret_cast<const std::uint8_t*>(content.data()), content.size()};
}

}  // namespace morvel::test
