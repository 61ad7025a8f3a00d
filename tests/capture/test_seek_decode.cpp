#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "capture_media.hpp"
#include "ffmpeg/input.hpp"
#include "preview/capture_origin.hpp"
#include "preview/key_packet.hpp"
#include "preview/preview.hpp"
#include "preview/seek_decode.hpp"
#include "support/catalogue.hpp"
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

// Times count from the container's start where start + D lies nearer the
// video's end than D alone does; without an end, only where D came from
// timestamps.
TEST(CaptureTimeOrigin, StartWhereItBringsTheDurationNearerTheVideosEnd) {
    struct Case {
        std::int64_t start_time;
        std::int64_t duration;
        std::optional<std::int64_t> video_end;
        AVDurationEstimationMethod estimation;
        AVRational time_base;
        std::int64_t expected;
    };
    const Case cases[] = {
        // MPEG-TS, FLV, IVF, Ogg: D spans from the start.
        {1400000, 6000000, 7400000, AVFMT_DURATION_FROM_PTS, {1, 90000}, 126000},
        {5000000, 6000000, 11000000, AVFMT_DURATION_FROM_STREAM, {1, 1000}, 5000},
        {10001400000, 10000000, 10011400000, AVFMT_DURATION_FROM_PTS, {1, 90000}, 900126000},
        // NUT, MP4, Matroska, WebM: D ends where the video does, from 0.
        {5000000, 10960000, 11000000, AVFMT_DURATION_FROM_PTS, {1, 51200}, 0},
        {2500000, 12500000, 12500000, AVFMT_DURATION_FROM_STREAM, {1, 10240}, 0},
        {-7000, 5008000, 5006000, AVFMT_DURATION_FROM_STREAM, {1, 1000}, 0},
        // A tie, or no end found: a duration from timestamps spans from the start.
        {2000000, 6000000, 7000000, AVFMT_DURATION_FROM_PTS, {1, 90000}, 180000},
        {2000000, 6000000, 7000000, AVFMT_DURATION_FROM_STREAM, {1, 90000}, 0},
        {1400000, 6000000, std::nullopt, AVFMT_DURATION_FROM_PTS, {1, 90000}, 126000},
        {-7000, 6000000, std::nullopt, AVFMT_DURATION_FROM_PTS, {1, 1000}, -7},
        {1500, 6000000, std::nullopt, AVFMT_DURATION_FROM_PTS, {1, 1000}, 2},
        {5000000, 6000000, std::nullopt, AVFMT_DURATION_FROM_STREAM, {1, 1000}, 0},
        {2500000, 6000000, std::nullopt, AVFMT_DURATION_FROM_BITRATE, {1, 90000}, 0},
        // An unknown or zero start, or no duration, whatever the end.
        {AV_NOPTS_VALUE, 6000000, 6000000, AVFMT_DURATION_FROM_PTS, {1, 90000}, 0},
        {0, 6000000, 11000000, AVFMT_DURATION_FROM_STREAM, {1, 90000}, 0},
        {5000000, 0, 11000000, AVFMT_DURATION_FROM_STREAM, {1, 1000}, 0},
        // Untrusted values far apart do not wrap.
        {int64_max, int64_max, int64_min, AVFMT_DURATION_FROM_PTS, {1, 1000000}, 0},
        {int64_max, 1, int64_max, AVFMT_DURATION_FROM_STREAM, {1, 1000000}, int64_max},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            capture_time_origin(c.start_time, c.duration, c.video_end, c.estimation, c.time_base),
            c.expected)
            << c.start_time << " + " << c.duration << " to end "
            << (c.video_end ? std::to_string(*c.video_end) : "unknown") << " by method "
            << c.estimation;
    }
}

TEST(StepBack, WidensFromTheTargetUntilTheStreamsStart) {
    struct Case {
        std::int64_t target;
        std::int64_t step;
        std::int64_t stream_start;
        StepBack expected;
    };
    const Case cases[] = {
        {450000, 45000, 126000, {405000, false}},
        {450000, 324000, 126000, {126000 - 324000, true}},
        {450000, 323999, 126000, {126001, false}},
        // A target before the start steps from the start at once.
        {100000, 45000, 126000, {81000, true}},
        {int64_min + 5, 10, 0, {-10, true}},
        {5, int64_max, int64_min + 10, {int64_min, true}},
    };
    for (const Case& c : cases) {
        const StepBack back = step_back(c.target, c.step, c.stream_start);
        EXPECT_EQ(back.seek_target, c.expected.seek_target) << c.target << " - " << c.step;
        EXPECT_EQ(back.from_stream_start, c.expected.from_stream_start)
            << c.target << " - " << c.step;
    }
}

// An input that does not seek (a network stream, say) tells no end: the
// duration, which FLV states in its header, then counts from 0, as it
// always did.
TEST(CaptureTimeOrigin, InputThatDoesNotSeekKeepsTheRuleOfTheEstimation) {
    const std::string late_flv =
        make_media("capture-late.flv",
                   "-f lavfi -i testsrc2=size=160x120:rate=25:duration=2 -c:v libx264 -g 10 "
                   "-pix_fmt yuv420p -output_ts_offset 5");
    for (const bool seeks : {true, false}) {
        Result<ffmpeg::FormatContextPtr> format = ffmpeg::open_input(late_flv, "");
        ASSERT_TRUE(format.has_value());
        ASSERT_EQ((*format)->duration_estimation_method, AVFMT_DURATION_FROM_STREAM);
        if (!seeks) (*format)->pb->seekable = 0;
        const Result<std::int64_t> origin = find_capture_origin(**format, 0);
        ASSERT_TRUE(origin.has_value());
        EXPECT_EQ(*origin, seeks ? 5000 : 0) << (seeks ? "seekable" : "not seekable");
    }
}

TEST(GrabFrame, KeyFrameMatchesTheFfmpegToolsGrab) {
    const std::string video = h264_aac_mp4_160x120_2s();
    Result<VideoDecoder> decoder = open_video(video);
    ASSERT_TRUE(decoder.has_value());
    // 1.0 s lies between the key frames at 0.8 s and 1.2 s; 0.9 s shares its key frame.
    const std::vector<std::uint8_t> at_one = capture_rgba(*decoder, 1.0);
    EXPECT_LT(mean_difference(at_one, bytes_of(reference_rgba(video, "1.0"))), same_picture);
    EXPECT_EQ(mean_difference(capture_rgba(*decoder, 0.9), at_one), 0.0);
    EXPECT_GT(mean_difference(capture_rgba(*decoder, 1.3), at_one), same_picture);
}

TEST(GrabFrame, MpegTsTimesCountFromTheContainersStartTime) {
    const std::string video = h264_ts_160x120_2s_from_10000s();
    Result<VideoDecoder> decoder = open_video(video);
    ASSERT_TRUE(decoder.has_value());
    // The key frames at or before 0.5 s and 1.5 s lie at 0.4 s and 1.2 s.
    const std::vector<std::uint8_t> early = capture_rgba(*decoder, 0.5);
    const std::vector<std::uint8_t> late = capture_rgba(*decoder, 1.5);
    EXPECT_LT(mean_difference(early, bytes_of(reference_rgba(video, "0.4"))), same_picture);
    EXPECT_LT(mean_difference(late, bytes_of(reference_rgba(video, "1.2"))), same_picture);
    EXPECT_GT(mean_difference(early, late), same_picture);
}

// A clip of numbered frames and the shape FFmpeg reports for it.
struct NumberedClip {
    std::string name;
    std::string ffmpeg_args;
    double container_start;
    double duration;
    AVDurationEstimationMethod estimation;
    int levels;
    int frames;
    // NUT's seek never lands on the last key frame, but on the one before.
    bool last_key_frame_unreachable = false;
};

double seconds_of(const ProbedVideo& video, std::int64_t timestamp) {
    return static_cast<double>(timestamp) * av_q2d(video.time_base);
}

// The capture origin worked out from the packets: the container's start
// where start + D lies nearer the video's last presentation end than D does.
std::int64_t expected_origin(const ProbedVideo& video) {
    double end = 0.0;
    for (const ProbedPacket& packet : video.packets) {
        if (packet.pts) end = std::max(end, seconds_of(video, *packet.pts + packet.duration));
    }
    const bool from_start =
        std::fabs(video.start_time + video.duration - end) < std::fabs(video.duration - end);
    if (!from_start) return 0;
    return std::llround(video.start_time / av_q2d(video.time_base));
}

// The frame a grab at `target` must show, worked out from the packets: the
// last key packet shown at or before the target, else the first key packet;
// its frame number is its place in presentation order.
int expected_frame(const ProbedVideo& video, std::int64_t target, bool last_key_unreachable) {
    std::vector<const ProbedPacket*> keys;
    std::int64_t first_pts = std::numeric_limits<std::int64_t>::max();
    for (const ProbedPacket& packet : video.packets) {
        if (packet.key) keys.push_back(&packet);
        if (packet.pts) first_pts = std::min(first_pts, *packet.pts);
    }
    if (last_key_unreachable) keys.pop_back();
    const ProbedPacket* chosen = keys.front();
    for (const ProbedPacket* key : keys) {
        if (key->pts && *key->pts <= target) chosen = key;
    }
    return static_cast<int>((*chosen->pts - first_pts) / chosen->duration);
}

// Grabs the schedule of `count` times of `c` and checks each picture against
// the frame its time must show; returns the frame numbers shown.
std::vector<std::optional<int>> expect_key_frames_of_the_schedule(const NumberedClip& c,
                                                                  std::uint64_t count) {
    const std::string path = make_media(c.name, c.ffmpeg_args);
    Result<VideoDecoder> decoder = open_video(path);
    EXPECT_TRUE(decoder.has_value());
    if (!decoder) return {};
    const AVFormatContext& format = *decoder->format_ctx;
    constexpr double shape_tolerance = 0.001;
    EXPECT_NEAR(static_cast<double>(format.start_time) / AV_TIME_BASE, c.container_start,
                shape_tolerance);
    EXPECT_NEAR(decoder->duration_seconds, c.duration, shape_tolerance);
    EXPECT_EQ(format.duration_estimation_method, c.estimation);

    const ProbedVideo video = probe_video(path);
    const std::int64_t origin = expected_origin(video);
    EXPECT_EQ(decoder->capture_origin, origin);
    std::vector<std::optional<int>> shown;
    for (const double time : schedule_of(*decoder, count)) {
        shown.push_back(captured_frame_number(*decoder, time, c.levels, c.frames));
        const std::int64_t target = target_timestamp(decoder->time_base, origin, time);
        EXPECT_EQ(shown.back(), expected_frame(video, target, c.last_key_frame_unreachable))
            << "at " << time;
    }
    return shown;
}

// Frame n of these clips shows n at 10 frames a second with a key frame each
// second, coded losslessly where the codec allows. At fewer frames a second
// FFmpeg's probe of the late Matroska video sees too few of them to report
// where the video starts.
constexpr int clip_rate = 10;
constexpr int clip_levels = 2;
// Passthrough: a constant rate would fill an empty edit with copies of the
// first frame. No scene cuts: noise would make every frame a key frame.
const std::string lossless_h264 =
    " -c:v libx264 -qp 0 -g 10 -bf 0 -sc_threshold 0 -pix_fmt yuv420p -fps_mode passthrough";

NumberedClip numbered_clip(const std::string& name, int seconds, const std::string& before,
                           const std::string& after, double start, double duration,
                           AVDurationEstimationMethod estimation,
                           RightHalf right = RightHalf::flat) {
    return {name,
            before + numbered_frames(seconds, clip_rate, clip_levels, right) + after,
            start,
            duration,
            estimation,
            clip_levels,
            seconds * clip_rate};
}

// Every screenshot shows the key frame at or before its time, counted from
// the origin that fits the container, in every common container and whether
// the video starts at 0 or 5 s: MPEG-TS and MPEG-PS land anywhere and step
// back to it, the others land on it.
TEST(GrabFrame, EachTimeShowsTheKeyFrameAtOrBeforeItInEveryContainer) {
    const std::string vp9 = " -c:v libvpx-vp9 -lossless 1 -g 10";
    const std::string theora = " -c:v libtheora -q:v 10 -g 10";
    std::vector<NumberedClip> cases;
    for (const int start : {0, 5}) {
        const std::string at = std::to_string(start);
        const std::string offset = " -output_ts_offset " + at;
        const double late = start;
        cases.push_back(numbered_clip("table-" + at + ".ts", 6, "", lossless_h264 + offset,
                                      late + 1.4, 6.0, AVFMT_DURATION_FROM_PTS));
        // Noise gives every frame a packet of its own, and so a timestamp.
        cases.push_back(numbered_clip("table-" + at + ".mpg", 6, "",
                                      lossless_h264 + offset + " -f mpeg", start == 0 ? 0.5 : late,
                                      6.0, AVFMT_DURATION_FROM_PTS, RightHalf::noise));
        cases.push_back(numbered_clip("table-" + at + ".flv", 6, "", lossless_h264 + offset, late,
                                      6.0, AVFMT_DURATION_FROM_STREAM));
        cases.push_back(numbered_clip("table-" + at + ".ivf", 6, "", vp9 + offset, late, 6.0,
                                      AVFMT_DURATION_FROM_STREAM));
        // A texture keeps Theora from making every frame a key frame.
        cases.push_back(numbered_clip("table-" + at + ".ogv", 6, "", theora + offset, late, 6.0,
                                      AVFMT_DURATION_FROM_STREAM, RightHalf::texture));
        NumberedClip nut = numbered_clip("table-" + at + ".nut", 6, "", lossless_h264 + offset,
                                         late, late + 5.9, AVFMT_DURATION_FROM_PTS);
        nut.last_key_frame_unreachable = true;
        cases.push_back(nut);
        cases.push_back(numbered_clip("table-" + at + ".mp4", 6, "", lossless_h264 + offset, late,
                                      late + 6.0, AVFMT_DURATION_FROM_STREAM));
        cases.push_back(numbered_clip("table-" + at + ".mkv", 6, "", lossless_h264 + offset, late,
                                      late + 6.0, AVFMT_DURATION_FROM_STREAM));
    }
    // Late video beside audio from 0, empty edits, timestamps from 10000 s.
    const std::string sine_then_late = "-f lavfi -i sine=duration=10 -itsoffset 4 ";
    const std::string late_video = " -map 0 -map 1" + lossless_h264 + " -c:a aac";
    cases.push_back(numbered_clip("late-video.ts", 6, sine_then_late, late_video, 1.4, 10.023222,
                                  AVFMT_DURATION_FROM_PTS));
    cases.push_back(numbered_clip("late-video.mkv", 6, sine_then_late, late_video, 0.0, 10.023,
                                  AVFMT_DURATION_FROM_STREAM));
    cases.push_back(numbered_clip("late-video.mp4", 10,
                                  "-f lavfi -i sine=duration=15 -itsoffset 5 ", late_video, 0.0,
                                  15.0, AVFMT_DURATION_FROM_STREAM));
    cases.push_back(numbered_clip("empty-edit.mp4", 10, "-itsoffset 2.5 ", lossless_h264, 2.5, 12.5,
                                  AVFMT_DURATION_FROM_STREAM));
    cases.push_back(numbered_clip("empty-edit.mkv", 10, "-itsoffset 2.5 ", lossless_h264, 2.5, 12.5,
                                  AVFMT_DURATION_FROM_STREAM));
    cases.push_back(numbered_clip("offset.ts", 10, "", lossless_h264 + " -output_ts_offset 10000",
                                  10001.4, 10.0, AVFMT_DURATION_FROM_PTS));
    for (const NumberedClip& c : cases) {
        SCOPED_TRACE(c.name);
        expect_key_frames_of_the_schedule(c, 10);
    }
}

// MPEG-TS as broadcasts and IPTV carry it: 25 frames a second, a key frame
// every 25, B-frames, so decoding times run ahead of presentation times
// (near-lossless H.264: x264 makes no B-frames when lossless). Decoding from where the
// seek lands, past the key frame, gave gray pictures (HEVC), the next key frame (H.264), or nothing
// (a stream whose only key frame is its first).
TEST(GrabFrame, MpegTsShowsTheKeyFrameAtOrBeforeEachTime) {
    const std::string frames = numbered_frames(6, 25, 1);
    const std::string ts = " -pix_fmt yuv420p -f mpegts";
    const std::vector<std::optional<int>> every_25 = {0, 25, 50, 75, 75, 100, 125};
    struct Case {
        NumberedClip clip;
        std::vector<std::optional<int>> shown;
    };
    const Case cases[] = {
        {{"hevc-gop25.ts",
          frames + " -c:v libx265 -x265-params lossless=1:keyint=25:log-level=error" + ts, 1.48,
          6.0, AVFMT_DURATION_FROM_PTS, 1, 150},
         every_25},
        {{"h264-gop25.ts",
          frames + " -c:v libx264 -qp 1 -g 25 -x264-params bframes=2:b-adapt=0:scenecut=0" + ts,
          1.48, 6.0, AVFMT_DURATION_FROM_PTS, 1, 150},
         every_25},
        {{"h264-one-key-frame.ts",
          frames + " -c:v libx264 -qp 1 -g 1000 -x264-params bframes=2:b-adapt=0:scenecut=0" + ts,
          1.48, 6.0, AVFMT_DURATION_FROM_PTS, 1, 150},
         std::vector<std::optional<int>>(7, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clip.name);
        EXPECT_EQ(expect_key_frames_of_the_schedule(c.clip, 7), c.shown);
    }
}

TEST(GrabFrame, PastTheEndOrNanStillDecodesOrGivesNone) {
    Result<VideoDecoder> decoder = open_video(h264_aac_mp4_160x120_2s());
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
    // 0.5 s into the second part, whose key frame at or before lies at 0.4 s.
    const std::vector<std::uint8_t> second = capture_rgba(*decoder, 1.5);
    ASSERT_EQ(second.size(), 160u * 120u * 4u);
    EXPECT_LT(mean_difference(second, bytes_of(reference_rgba(h264_ts_320x240_1s_from_1s(), "0.4",
                                                              "scale=160:120"))),
              same_picture);
}

}  // namespace
}  // namespace morvel::test
