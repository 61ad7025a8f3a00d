#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "capture_media.hpp"
#include "preview/preview.hpp"
#include "preview/seek_decode.hpp"
#include "support/media.hpp"

namespace morvel::test {
namespace {

constexpr std::int64_t int64_max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t int64_min = std::numeric_limits<std::int64_t>::min();

// Colour conversion may differ slightly between libswscale set-ups; a wrong
// picture differs by far more.
constexpr double same_picture = 3.0;

std::vector<double> schedule_of(VideoDecoder& decoder, std::uint64_t count) {
    Result<std::vector<double>> times = capture_times(count, decoder.duration_seconds);
    EXPECT_TRUE(times.has_value());
    return times ? *times : std::vector<double>{};
}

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
    const std::vector<std::uint8_t> at_one = capture_rgba(*decoder, 1.0);
    EXPECT_LT(mean_difference(at_one, bytes_of(reference_rgba(video, "1.0"))), same_picture);
    EXPECT_EQ(mean_difference(capture_rgba(*decoder, 0.9), at_one), 0.0);
    EXPECT_GT(mean_difference(capture_rgba(*decoder, 1.3), at_one), same_picture);
}

TEST(GrabFrame, MpegTsTimesCountFromTheContainersStartTime) {
    const std::string video = offset_mpegts();
    Result<VideoDecoder> decoder = open_video(video);
    ASSERT_TRUE(decoder.has_value());
    const std::vector<std::uint8_t> early = capture_rgba(*decoder, 0.5);
    const std::vector<std::uint8_t> late = capture_rgba(*decoder, 1.5);
    EXPECT_LT(mean_difference(early, bytes_of(reference_rgba(video, "0.5"))), same_picture);
    EXPECT_LT(mean_difference(late, bytes_of(reference_rgba(video, "1.5"))), same_picture);
    EXPECT_GT(mean_difference(early, late), same_picture);
}

// Frame k of these clips is a flat gray of luma 16 + 2k, 10 frames a second
// with a key frame each second, coded losslessly: a picture tells its frame.
// At fewer frames a second FFmpeg's probe of the late Matroska video sees too
// few of them to report where the video starts.
std::string numbered_video(int seconds) {
    return "-f lavfi -i \"nullsrc=size=96x64:rate=10:duration=" + std::to_string(seconds) +
           ",geq=lum=16+N*2:cb=128:cr=128\"";
}

// Passthrough: a constant rate would fill an empty edit with copies of the
// first frame.
const std::string lossless_key_each_second =
    " -c:v libx264 -qp 0 -g 10 -bf 0 -pix_fmt yuv420p -fps_mode passthrough";

// The key frame a grab `into_video` seconds after the video's first frame
// shows. MP4 and Matroska index their key frames, so the seek finds the one at
// or before the time. An MPEG-TS seek lands on the last frame at or before the
// time, key frame or not, and decoding starts at the first key frame from there.
int expected_key_frame(double into_video, bool indexed_key_frames) {
    if (indexed_key_frames) return static_cast<int>(into_video) * 10;
    const int landing = static_cast<int>(into_video * 10.0);
    return (landing + 9) / 10 * 10;
}

int frame_number(std::span<const std::uint8_t> picture) {
    double sum = 0.0;
    std::size_t samples = 0;
    for (std::size_t i = 0; i < picture.size(); ++i) {
        if (i % 4 == 3) continue;  // alpha
        sum += picture[i];
        ++samples;
    }
    // Limited-range luma 16 + 2k comes out as the gray 2k × 255 / 219.
    return static_cast<int>(std::lround(sum / static_cast<double>(samples) * 219.0 / 510.0));
}

// A clip whose video or timestamps start late, and the shape FFmpeg reports
// for it, in seconds.
struct LateStart {
    std::string name;
    std::string ffmpeg_args;
    double container_start;
    double duration;
    AVDurationEstimationMethod estimation;
    double video_start;
    int video_seconds;
    bool indexed_key_frames;
};

// Grabs the ten scheduled times of `c` and checks each picture against the
// key frame its time falls on.
void expect_key_frames_of_the_schedule(const LateStart& c) {
    Result<VideoDecoder> decoder = open_video(make_media(c.name, c.ffmpeg_args));
    ASSERT_TRUE(decoder.has_value());
    const AVFormatContext& format = *decoder->format_ctx;
    const AVStream& stream = *format.streams[decoder->stream_index];
    constexpr double shape_tolerance = 0.001;
    ASSERT_NEAR(static_cast<double>(format.start_time) / AV_TIME_BASE, c.container_start,
                shape_tolerance);
    ASSERT_NEAR(decoder->duration_seconds, c.duration, shape_tolerance);
    ASSERT_EQ(format.duration_estimation_method, c.estimation);
    ASSERT_NEAR(static_cast<double>(stream.start_time) * av_q2d(stream.time_base), c.video_start,
                shape_tolerance);

    const double origin = c.estimation == AVFMT_DURATION_FROM_PTS ? c.container_start : 0.0;
    const int last_key_frame = (c.video_seconds - 1) * 10;
    std::vector<std::vector<std::uint8_t>> pictures;
    // The key frame each picture must show; none where the video does not
    // cover the time.
    std::vector<std::optional<int>> key_frames;
    for (const double time : schedule_of(*decoder, 10)) {
        const double into_video = origin + time - c.video_start;
        const bool covered = into_video >= 0.0 && into_video < c.video_seconds;
        pictures.push_back(capture_rgba(*decoder, time));
        key_frames.push_back(
            covered ? std::optional(expected_key_frame(into_video, c.indexed_key_frames))
                    : std::nullopt);
        const std::vector<std::uint8_t>& picture = pictures.back();
        if (covered) {
            EXPECT_FALSE(picture.empty()) << "gap at " << time;
            if (!picture.empty()) {
                EXPECT_EQ(frame_number(picture), *key_frames.back()) << "at " << time;
            }
        } else if (!picture.empty()) {
            // Outside the video only its first or last key frame can be had.
            EXPECT_EQ(frame_number(picture), into_video < 0.0 ? 0 : last_key_frame)
                << "at " << time;
        }
    }
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        for (std::size_t j = i + 1; j < pictures.size(); ++j) {
            if (!key_frames[i] || !key_frames[j] || key_frames[i] == key_frames[j]) continue;
            if (pictures[i].empty() || pictures[j].empty()) continue;
            EXPECT_GT(mean_difference(pictures[i], pictures[j]), same_picture)
                << "screenshots " << i << " and " << j;
        }
    }
}

// Where the video starts late, or the container's timestamps do, every
// screenshot shows the key frame of its time: times count from the
// container's start where the duration came from timestamps, else from 0.
TEST(GrabFrame, EachTimeShowsItsKeyFrameWhereverTheVideoStarts) {
    const std::string late_video = " -map 0 -map 1" + lossless_key_each_second + " -c:a aac";
    const LateStart cases[] = {
        {"origin-late-video.ts",
         "-f lavfi -i sine=duration=10 -itsoffset 4 " + numbered_video(6) + late_video, 1.4,
         10.023222, AVFMT_DURATION_FROM_PTS, 5.423222, 6, false},
        {"origin-late-video.mkv",
         "-f lavfi -i sine=duration=10 -itsoffset 4 " + numbered_video(6) + late_video, 0.0, 10.023,
         AVFMT_DURATION_FROM_STREAM, 4.023, 6, true},
        {"origin-late-video.mp4",
         "-f lavfi -i sine=duration=15 -itsoffset 5 " + numbered_video(10) + late_video, 0.0, 15.0,
         AVFMT_DURATION_FROM_STREAM, 5.0, 10, true},
        // MP4 writes the offset as an empty edit.
        {"origin-empty-edit.mp4", "-itsoffset 2.5 " + numbered_video(10) + lossless_key_each_second,
         2.5, 12.5, AVFMT_DURATION_FROM_STREAM, 2.5, 10, true},
        {"origin-empty-edit.mkv", "-itsoffset 2.5 " + numbered_video(10) + lossless_key_each_second,
         2.5, 12.5, AVFMT_DURATION_FROM_STREAM, 2.5, 10, true},
        {"origin-offset.ts",
         numbered_video(10) + lossless_key_each_second + " -output_ts_offset 10000", 10001.4, 10.0,
         AVFMT_DURATION_FROM_PTS, 10001.4, 10, false},
    };
    for (const LateStart& c : cases) {
        SCOPED_TRACE(c.name);
        expect_key_frames_of_the_schedule(c);
    }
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
    const std::vector<std::uint8_t> second = capture_rgba(*decoder, 1.5);
    ASSERT_EQ(second.size(), 160u * 120u * 4u);
    EXPECT_LT(mean_difference(second,
                              bytes_of(reference_rgba(second_part_320(), "0.5", "scale=160:120"))),
              same_picture);
}

}  // namespace
}  // namespace morvel::test
