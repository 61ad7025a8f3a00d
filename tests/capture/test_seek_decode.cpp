#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "capture_media.hpp"
#include "preview/seek_decode.hpp"
#include "support/media.hpp"

namespace morvel::test {
namespace {

constexpr std::int64_t int64_max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t int64_min = std::numeric_limits<std::int64_t>::min();

// Colour conversion may differ slightly between libswscale set-ups; a wrong
// picture differs by far more.
constexpr double same_picture = 3.0;

TEST(TargetTimestamp, QuotientFirstRoundedHalfAwayFromZero) {
    struct Case {
        AVRational time_base;
        std::int64_t origin;
        double seconds;
        std::int64_t expected;
    };
    const Case cases[] = {
        {{1, 90000}, 0, 2.5, 225000},
        {{1, 4}, 0, 0.625, 3},
        {{1, 4}, 0, 0.375, 2},
        {{1, 4}, 0, -0.625, -3},
        {{3, 25}, 0, 1.14, 10},
        {{1, 90000}, 0, std::nan(""), 0},
        {{0, 1}, 0, 0.5, int64_max},
        {{0, 0}, 0, 0.5, 0},
        {{1, 90000}, 0, 1e300, int64_max},
        {{1, 90000}, 0, -1e300, int64_min},
        // The origin is added in the same time base, saturating.
        {{1, 90000}, 900126000, 0.5, 900171000},
        {{1, 4}, -8, 0.625, -5},
        {{1, 90000}, int64_max - 10, 1.0, int64_max},
        {{0, 1}, 1000, 0.5, int64_max},
        {{1, 90000}, int64_min + 1, -1.0, int64_min},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(target_timestamp(c.time_base, c.origin, c.seconds), c.expected)
            << c.time_base.num << "/" << c.time_base.den << " origin " << c.origin << " at "
            << c.seconds;
    }
}

// Only a duration derived from timestamps counts from the container's start.
TEST(CaptureTimeOrigin, ContainerStartOnlyWhereTheDurationCameFromTimestamps) {
    struct Case {
        std::int64_t start_time;
        AVDurationEstimationMethod estimation;
        AVRational time_base;
        std::int64_t expected;
    };
    const Case cases[] = {
        {10001400000, AVFMT_DURATION_FROM_PTS, {1, 90000}, 900126000},
        {1400000, AVFMT_DURATION_FROM_PTS, {1, 90000}, 126000},
        {-7000, AVFMT_DURATION_FROM_PTS, {1, 1000}, -7},
        {1500, AVFMT_DURATION_FROM_PTS, {1, 1000}, 2},
        {AV_NOPTS_VALUE, AVFMT_DURATION_FROM_PTS, {1, 90000}, 0},
        {2500000, AVFMT_DURATION_FROM_STREAM, {1, 10240}, 0},
        {2500000, AVFMT_DURATION_FROM_BITRATE, {1, 90000}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(capture_time_origin(c.start_time, c.estimation, c.time_base), c.expected)
            << c.start_time << " by method " << c.estimation << " in " << c.time_base.num << "/"
            << c.time_base.den;
    }
}

TEST(GrabFrame, KeyFrameMatchesTheFfmpegToolsGrab) {
    const std::string video = h264_mp4_with_audio();
    Result<VideoDecoder> decoder = open_video(video);
    ASSERT_TRUE(decoder.has_value());
    // 1.0 s lies between the key frames at 0.8 s and 1.2 s; 0.9 s shares its key frame.
    const PixelBuffer at_one = capture_rgba(*decoder, 1.0);
    EXPECT_LT(mean_difference(at_one.bytes(), bytes_of(reference_rgba(video, "1.0"))),
              same_picture);
    EXPECT_EQ(mean_difference(capture_rgba(*decoder, 0.9).bytes(), at_one.bytes()), 0.0);
    EXPECT_GT(mean_difference(capture_rgba(*decoder, 1.3).bytes(), at_one.bytes()), same_picture);
}

TEST(GrabFrame, MpegTsTimesCountFromTheContainersStartTime) {
    const std::string video = offset_mpegts();
    Result<VideoDecoder> decoder = open_video(video);
    ASSERT_TRUE(decoder.has_value());
    const PixelBuffer early = capture_rgba(*decoder, 0.5);
    const PixelBuffer late = capture_rgba(*decoder, 1.5);
    EXPECT_LT(mean_difference(early.bytes(), bytes_of(reference_rgba(video, "0.5"))), same_picture);
    EXPECT_LT(mean_difference(late.bytes(), bytes_of(reference_rgba(video, "1.5"))), same_picture);
    EXPECT_GT(mean_difference(early.bytes(), late.bytes()), same_picture);
}

TEST(GrabFrame, PastTheEndOrNanStillDecodesOrGivesNone) {
    Result<VideoDecoder> decoder = open_video(h264_mp4_with_audio());
    ASSERT_TRUE(decoder.has_value());
    for (const double seconds : {100.0, std::nan(""), -5.0, 1.0}) {
        Result<ffmpeg::FramePtr> frame = grab_frame_at_time(*decoder, seconds);
        ASSERT_TRUE(frame.has_value()) << seconds;
    }
}

TEST(GrabFrame, LargerPictureMidStreamIsScaledToTheOpenTimeSize) {
    TempDir dir;
    Result<VideoDecoder> decoder = open_video(two_sizes_mpegts(dir.path()));
    ASSERT_TRUE(decoder.has_value());
    ASSERT_EQ(decoder->width, 160);
    ASSERT_EQ(decoder->height, 120);
    const PixelBuffer second = capture_rgba(*decoder, 1.5);
    ASSERT_EQ(second.size(), 160u * 120u * 4u);
    EXPECT_LT(mean_difference(second.bytes(),
                              bytes_of(reference_rgba(second_part_320(), "0.5", "scale=160:120"))),
              same_picture);
}

}  // namespace
}  // namespace morvel::test
