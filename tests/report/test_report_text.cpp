/*
 * Pins the exact text report_text produces: indented JSON with fields in a fixed order, metadata
 * as two-string arrays, and empty arrays written as []. The four cases cover a typical report, an
 * empty one, string escaping, and extreme numbers including NaN and negative zero.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "video_info/models.hpp"

namespace morvel {
namespace {

TEST(ReportText, ExampleReport) {
    VideoInfo info;
    info.format_name = "matroska,webm";
    info.duration_seconds = 12.5;
    info.bit_rate = 1500000;
    info.metadata = {{"title", "Harbour at dusk"}};
    // Designated initializers must follow the struct's declaration order.
    info.video_streams = {VideoStreamInfo{
        .index = 0,
        .codec_name = "h264",
        .width = 1280,
        .height = 720,
        .pix_fmt = "yuv420p",
        .avg_frame_rate = 30000.0 / 1001.0,
        .language = "",
        .profile = 100,
        .level = 31,
        .bit_rate = 0,
        .rotation = 0,
    }};
    info.audio_streams = {AudioStreamInfo{
        .index = 1,
        .codec_name = "aac",
        .sample_rate = 48000,
        .channels = 2,
        .bit_rate = 128000,
        .language = "eng",
    }};
    // Doubles are printed with enough digits to read back exactly: 30000/1001 gives
    // 29.97002997002997, and 12.5 stays short.
    EXPECT_EQ(report_text(info), R"({
  "format_name": "matroska,webm",
  "duration_seconds": 12.5,
  "bit_rate": 1500000,
  "metadata": [
    [
      "title",
      "Harbour at dusk"
    ]
  ],
  "video_streams": [
    {
      "index": 0,
      "codec_name": "h264",
      "width": 1280,
      "height": 720,
      "pix_fmt": "yuv420p",
      "avg_frame_rate": 29.97002997002997,
      "language": "",
      "profile": 100,
      "level": 31,
      "bit_rate": 0,
      "rotation": 0
    }
  ],
  "audio_streams": [
    {
      "index": 1,
      "codec_name": "aac",
      "sample_rate": 48000,
      "channels": 2,
      "bit_rate": 128000,
      "language": "eng"
    }
  ]
})");
}

TEST(ReportText, EmptyReportIsEightLines) {
    // Zero doubles still carry a fraction (0.0), while integers do not.
    EXPECT_EQ(report_text(VideoInfo{}), R"({
  "format_name": "",
  "duration_seconds": 0.0,
  "bit_rate": 0,
  "metadata": [],
  "video_streams": [],
  "audio_streams": []
})");
}

TEST(ReportText, TwoTagsWithEscapes) {
    VideoInfo info;
    info.metadata = {{"title", "a\"b\\c\nd\x01"}, {"artist", "\x1f/\x7f\xC3\xA9"}};
    EXPECT_EQ(report_text(info),
              "{\n"
              "  \"format_name\": \"\",\n"
              "  \"duration_seconds\": 0.0,\n"
              "  \"bit_rate\": 0,\n"
              "  \"metadata\": [\n"
              "    [\n"
              "      \"title\",\n"
              "      \"a\\\"b\\\\c\\nd\\u0001\"\n"
              "    ],\n"
              "    [\n"
              "      \"artist\",\n"
              "      \"\\u001f/\x7f\xC3\xA9\"\n"
              "    ]\n"
              "  ],\n"
              "  \"video_streams\": [],\n"
              "  \"audio_streams\": []\n"
              "}");
}

TEST(ReportText, ExtremeValues) {
    constexpr auto min32 = std::numeric_limits<std::int32_t>::min();
    constexpr auto min64 = std::numeric_limits<std::int64_t>::min();
    VideoInfo info;
    // Negative zero keeps its sign, NaN becomes null, and integers print in full at their limits
    // with no range check.
    info.duration_seconds = -0.0;
    info.bit_rate = min64;
    VideoStreamInfo video;
    video.index = min32;
    video.avg_frame_rate = std::numeric_limits<double>::quiet_NaN();
    video.profile = -99;
    video.level = -1;
    video.bit_rate = std::numeric_limits<std::int64_t>::max();
    video.rotation = 360;
    info.video_streams = {video};
    AudioStreamInfo audio;
    audio.index = std::numeric_limits<std::int32_t>::max();
    audio.sample_rate = min32;
    audio.channels = -1;
    audio.bit_rate = min64;
    info.audio_streams = {audio};
    EXPECT_EQ(report_text(info), R"({
  "format_name": "",
  "duration_seconds": -0.0,
  "bit_rate": -9223372036854775808,
  "metadata": [],
  "video_streams": [
    {
      "index": -2147483648,
      "codec_name": "",
      "width": 0,
      "height": 0,
      "pix_fmt": "",
      "avg_frame_rate": null,
      "language": "",
      "profile": -99,
      "level": -1,
      "bit_rate": 9223372036854775807,
      "rotation": 360
    }
  ],
  "audio_streams": [
    {
      "index": 2147483647,
      "codec_name": "",
      "sample_rate": -2147483648,
      "channels": -1,
      "bit_rate": -9223372036854775808,
      "language": ""
    }
  ]
})");
}

}  // namespace
}  // namespace morvel
