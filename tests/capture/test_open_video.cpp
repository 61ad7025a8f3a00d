/*
 * Checks open_video against media from the shared test catalogue. A good MP4 fills every field of
 * the decoder record, and an Annex B stream without a container duration reports zero seconds.
 * Each kind of failure gives its own described message. Failures go through failure_of, which both
 * expects an error and turns it into its description text.
 */
#include <gtest/gtest.h>

#include "capture_media.hpp"
#include "preview/seek_decode.hpp"
#include "support/catalogue.hpp"
#include "support/media.hpp"

namespace morvel::test {
namespace {

std::string failure_of(const std::string& path) {
    // If the open unexpectedly succeeds, the EXPECT_FALSE records it and the empty string returned
    // below then also fails the message comparison.
    Result<VideoDecoder> decoder = open_video(path);
    EXPECT_FALSE(decoder.has_value()) << path;
    return decoder ? "" : describe(decoder.error());
}

TEST(OpenVideo, FillsTheRecordFromTheBestVideoStream) {
    Result<VideoDecoder> decoder = open_video(h264_aac_mp4_160x120_2s());
    ASSERT_TRUE(decoder.has_value()) << describe(decoder.error());
    EXPECT_TRUE(decoder->format_ctx && decoder->codec_ctx);
    EXPECT_EQ(decoder->width, 160);
    EXPECT_EQ(decoder->height, 120);
    EXPECT_NEAR(decoder->duration_seconds, 2.0, 0.1);
    const AVStream* stream = decoder->format_ctx->streams[decoder->stream_index];
    EXPECT_EQ(stream->codecpar->codec_type, AVMEDIA_TYPE_VIDEO);
    // av_cmp_q returns 0 only for equal rationals, so the record must carry the chosen stream's
    // own time base.
    EXPECT_EQ(av_cmp_q(decoder->time_base, stream->time_base), 0);
}

TEST(OpenVideo, UnknownDurationCountsAsZero) {
    Result<VideoDecoder> decoder = open_video(h264_annexb_160x120_2s());
    ASSERT_TRUE(decoder.has_value()) << describe(decoder.error());
    EXPECT_EQ(decoder->duration_seconds, 0.0);
}

TEST(OpenVideo, FailureRowsGiveTheirOwnMessages) {
    TempDir dir;
    const std::string not_media = dir / "not-media.mp4";
    shell("printf 'plain text, not a container' > '" + not_media + "'");
    // The quote in this name must come back escaped as \" in the message, the way describe renders
    // a quoted string.
    const std::string missing = dir / "a\"b.mp4";
    struct Case {
        std::string path;
        std::string expected;
    };
    const Case cases[] = {
        {aac_m4a_1s(), "\"No video stream found.\""},
        {unknown_codec_mkv(dir.path()), "\"Unsupported codec.\""},
        {missing, "\"Failed to open input file: " + dir.path() + "/a\\\"b.mp4\""},
        {not_media, "\"Failed to open input file: " + not_media + "\""},
    };
    for (const Case& c : cases) EXPECT_EQ(failure_of(c.path), c.expected) << c.path;
}

TEST(OpenVideo, PathWithNulFailsBeforeFfmpeg) {
    // A path with an embedded NUL is refused before FFmpeg sees it; the description gives the
    // NUL's position 1 and the bytes 97, 0, 98.
    EXPECT_EQ(failure_of(std::string("a\0b", 3)), "NulError(1, [97, 0, 98])");
}

}  // namespace
}  // namespace morvel::test
