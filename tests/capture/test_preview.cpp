/*
 * Tests the preview pipeline end to end. capture_times spreads a count of times over a duration,
 * and generate_previews opens the video, grabs a key-frame picture at each time and writes them as
 * frame_<i>.png under the output directory. Refusals and empty jobs leave no output directory at
 * all. Written PNGs are decoded back to raw RGBA with the ffmpeg tool and compared with an
 * independent grab at the same scheduled time.
 */
#include <gtest/gtest.h>
#include <sys/sysinfo.h>

#include <cstdio>
#include <filesystem>
#include <limits>

#include "capture_media.hpp"
#include "preview/preview.hpp"
#include "support/catalogue.hpp"
#include "support/media.hpp"

namespace morvel::test {
namespace {

namespace fs = std::filesystem;

// Mean byte difference below which two pictures count as the same; a wrong frame differs by far
// more.
constexpr double same_picture = 3.0;
// RGBA size of the 160×120 test videos, the size fixed when the video is opened; every PNG must
// decode to exactly this many bytes.
constexpr std::size_t open_time_bytes = 160 * 120 * 4;

std::string message_of(const Status& status) {
    return status ? "success" : describe(status.error());
}

// Whether this machine could hold `bytes` at all. Where it could, a huge
// count is a legitimate (and very long) run, not a refusal.
bool memory_could_hold(std::uint64_t bytes) {
    struct sysinfo info {};
    // If sysinfo fails, assume the memory suffices, so the count is skipped rather than started as
    // a possibly very long run.
    if (sysinfo(&info) != 0) return true;
    // totalram and totalswap count units of mem_unit bytes; widening to 64 bits before the
    // multiply keeps the product from wrapping.
    return (std::uint64_t{info.totalram} + info.totalswap) * info.mem_unit >= bytes;
}

// Packed RGBA of a PNG file, decoded by the ffmpeg tool.
std::string png_rgba(const std::string& png) {
    const std::string raw = png + ".rgba";
    // -y overwrites any earlier .rgba file, and rawvideo rgba writes packed rows, so the file
    // holds width × height × 4 bytes.
    EXPECT_EQ(shell("ffmpeg -nostdin -hide_banner -loglevel error -y -i '" + png +
                    "' -f rawvideo -pix_fmt rgba '" + raw + "'"),
              0)
        << png;
    return read_file(raw);
}

std::string frame_png(const std::string& output, std::size_t index) {
    return output + "/frame_" + std::to_string(index) + ".png";
}

std::string seconds_text(double seconds) {
    char text[32];
    // Six decimals, the text form in which reference_rgba takes a time.
    std::snprintf(text, sizeof text, "%.6f", seconds);
    return text;
}

TEST(CaptureTimes, QuotientFirstThenDuration) {
    struct Case {
        std::uint64_t count;
        double duration;
        std::vector<double> expected;
    };
    // The quotient (i + 1) ÷ (N + 1) is taken first and then multiplied by D: count 3 over 8 s
    // gives 1/4 × 8 = 2, 2/4 × 8 = 4, 3/4 × 8 = 6. A count of 0 gives an empty list.
    const Case cases[] = {
        {0, 5.0, {}},
        {1, 3.0, {1.5}},
        {3, 8.0, {2.0, 4.0, 6.0}},
        // (i + 1) × D ÷ (N + 1) would give 0.9666666666666667 and 0.41999999999999993.
        {2, 2.9, {0.9666666666666666, 1.9333333333333331}},
        {4, 0.7, {0.13999999999999999, 0.27999999999999997, 0.42, 0.5599999999999999}},
    };
    for (const Case& c : cases) {
        const Result<std::vector<double>> times = capture_times(c.count, c.duration);
        ASSERT_TRUE(times.has_value());
        EXPECT_EQ(*times, c.expected) << c.count << " over " << c.duration;
    }
}

// Counts whose lists cannot be reserved end the job with a message and
// write nothing.
TEST(GeneratePreviews, CountsBeyondMemoryAreRefused) {
    const std::string video = h264_aac_mp4_160x120_2s();
    for (const std::uint64_t count : {std::numeric_limits<std::uint64_t>::max(),
                                      std::uint64_t{1} << 60, std::uint64_t{4000000000}}) {
        // Counts this machine could actually hold would be real, very long runs rather than
        // refusals, so they are skipped.
        if (memory_could_hold(count * sizeof(double))) continue;
#if defined(__SANITIZE_ADDRESS__)
        // AddressSanitizer ends the process on a refused operator new instead
        // of throwing; only the counts beyond max_size() stay testable there.
        if (count <= std::vector<double>().max_size()) continue;
#endif
        TempDir dir;
        EXPECT_EQ(message_of(generate_previews(video, dir / "out", count)),
                  "\"Too many screenshots requested\"")
            << count;
        // The refusal must come before the output directory is created.
        EXPECT_FALSE(fs::exists(dir / "out"));
    }
}

TEST(GeneratePreviews, NothingToCaptureWritesNothing) {
    struct Case {
        std::string video;
        std::uint64_t count;
        std::string expected;
    };
    // Without a duration there is nothing to schedule, so even the largest count succeeds at once
    // without writing or reserving anything.
    const Case cases[] = {
        {h264_aac_mp4_160x120_2s(), 0, "success"},
        {h264_annexb_160x120_2s(), 3, "success"},  // no duration
        {h264_annexb_160x120_2s(), std::numeric_limits<std::uint64_t>::max(), "success"},
        {aac_m4a_1s(), 3, "\"No video stream found.\""},
    };
    for (const Case& c : cases) {
        TempDir dir;
        EXPECT_EQ(message_of(generate_previews(c.video, dir / "out", c.count)), c.expected)
            << c.video << " " << c.count;
        EXPECT_FALSE(fs::exists(dir / "out")) << c.video << " " << c.count;
    }
}

TEST(GeneratePreviews, WritesTheKeyFramePicturesAtTheScheduledTimes) {
    const std::string video = h264_aac_mp4_160x120_2s();
    TempDir dir;
    // Neither parent exists yet; generate_previews must create them.
    const std::string output = dir / "shots/nested";
    ASSERT_EQ(message_of(generate_previews(video, output, 3)), "success");
    Result<VideoDecoder> decoder = open_video(video);
    ASSERT_TRUE(decoder.has_value());
    // schedule_of gives the same times generate_previews used, so file i pairs with times[i].
    const std::vector<double> times = schedule_of(*decoder, 3);
    ASSERT_EQ(times.size(), 3u);
    for (std::size_t i = 0; i < times.size(); ++i) {
        const std::string picture = png_rgba(frame_png(output, i));
        ASSERT_EQ(picture.size(), open_time_bytes);
        EXPECT_LT(mean_difference(bytes_of(picture),
                                  bytes_of(reference_rgba(video, seconds_text(times[i])))),
                  same_picture)
            << "frame " << i;
    }
    // Exactly three files: no index past the count is written.
    EXPECT_FALSE(fs::exists(frame_png(output, 3)));
}

// Every file is the grab of its time at the open-time size, also where the
// stream starts late or changes size in the middle.
TEST(GeneratePreviews, MpegTsShotsAreTheGrabsOfTheirTimes) {
    TempDir dir;
    for (const std::string& video :
         {h264_ts_160x120_2s_from_10000s(), two_sizes_mpegts(dir.path())}) {
        const std::string output = dir / "out";
        // The output is cleared between the two videos so files left by the first cannot pass for
        // the second.
        fs::remove_all(output);
        ASSERT_EQ(message_of(generate_previews(video, output, 3)), "success") << video;
        Result<VideoDecoder> decoder = open_video(video);
        ASSERT_TRUE(decoder.has_value());
        std::vector<std::string> pictures;
        for (const double time : schedule_of(*decoder, 3)) {
            pictures.push_back(png_rgba(frame_png(output, pictures.size())));
            ASSERT_EQ(pictures.back().size(), open_time_bytes) << video;
            // Exactly zero: the file must hold the same pixels capture_rgba grabs at the open-time
            // size.
            EXPECT_EQ(mean_difference(bytes_of(pictures.back()), capture_rgba(*decoder, time)), 0.0)
                << video << " at " << time;
        }
        // The first and last pictures must differ, so one grab written under every index fails.
        EXPECT_GT(mean_difference(bytes_of(pictures[0]), bytes_of(pictures[2])), same_picture)
            << video;
    }
}

}  // namespace
}  // namespace morvel::test
