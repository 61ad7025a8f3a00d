#include "capture_media.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "preview/convert.hpp"
#include "support/media.hpp"

namespace morvel::test {

namespace {

const std::string testsrc_160 = "-f lavfi -i testsrc2=size=160x120:rate=25:duration=";
const std::string h264 = " -c:v libx264 -g 10 -pix_fmt yuv420p";

void write_file(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

std::string first_part_160() {
    return make_media("capture-part-160.ts", testsrc_160 + "1" + h264 + " -f mpegts");
}

}  // namespace

std::string h264_mp4_with_audio() {
    return make_media("capture-h264-aac.mp4",
                      testsrc_160 + "2 -f lavfi -i sine=duration=2" + h264 + " -c:a aac -shortest");
}

std::string audio_only() {
    return make_media("capture-audio.m4a", "-f lavfi -i sine=duration=1 -c:a aac");
}

std::string raw_h264() {
    return make_media("capture-raw.h264", testsrc_160 + "2" + h264 + " -f h264");
}

std::string offset_mpegts() {
    return make_media("capture-offset.ts",
                      testsrc_160 + "2" + h264 + " -output_ts_offset 10000 -f mpegts");
}

std::string second_part_320() {
    // Shifted by the first part's length, so the two joined play on seamlessly.
    return make_media("capture-part-320.ts",
                      "-f lavfi -i testsrc2=size=320x240:rate=25:duration=1" + h264 +
                          " -output_ts_offset 1 -f mpegts");
}

std::string two_sizes_mpegts(const std::string& dir) {
    const std::string path = dir + "/two-sizes.ts";
    write_file(path, read_file(first_part_160()) + read_file(second_part_320()));
    return path;
}

std::string unknown_codec_mkv(const std::string& dir) {
    std::string content = read_file(make_media("capture-mpeg4.mkv", testsrc_160 + "1 -c:v mpeg4"));
    const std::string known = "V_MPEG4/ISO/ASP";
    const auto at = content.find(known);
    EXPECT_NE(at, std::string::npos);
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
    return read_file(make_media(name, "-noaccurate_seek -ss " + seconds + " -i '" + video +
                                          "' -frames:v 1 -fps_mode passthrough" + filter_args +
                                          " -pix_fmt rgba -f rawvideo"));
}

std::vector<std::uint8_t> capture_rgba(VideoDecoder& decoder, double seconds) {
    Result<ffmpeg::FramePtr> frame = grab_frame_at_time(decoder, seconds);
    EXPECT_TRUE(frame.has_value());
    if (!frame || !*frame) return {};
    RgbaCanvas canvas;
    const Status converted = frame_to_rgba(**frame, decoder.width, decoder.height, canvas);
    EXPECT_TRUE(converted.has_value()) << describe(converted.error());
    if (!converted) return {};
    return {canvas.picture().begin(), canvas.picture().end()};
}

double mean_difference(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    EXPECT_EQ(a.size(), b.size());
    if (a.size() != b.size() || a.empty()) return 255.0;
    double total = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) total += std::abs(int{a[i]} - int{b[i]});
    return total / static_cast<double>(a.size());
}

std::span<const std::uint8_t> bytes_of(const std::string& content) {
    return {reinterpret_cast<const std::uint8_t*>(content.data()), content.size()};
}

}  // namespace morvel::test
