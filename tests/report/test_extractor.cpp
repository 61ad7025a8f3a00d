/*
 * Tests the video-info extractor. It covers rotation from display matrix words, codec naming, and
 * probing catalogue media for format, tags and streams. It also checks the exact descriptions of
 * open, NUL and stream-info failures. `probe` records a failed extraction and returns an empty
 * VideoInfo, so later checks report mismatches instead of stopping.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "support/catalogue.hpp"
#include "support/media.hpp"
#include "video_info/extractor.hpp"

namespace morvel {
namespace {

using test::TempDir;

TEST(Rotation, FromMatrixWords) {
    struct Row {
        std::int32_t m0, m1, degrees;
    };
    // Equal words with opposite signs give 45, and an all-zero matrix gives 0.
    const Row rows[] = {
        {65536, 0, 0}, {0, 65536, 270},   {-65536, 0, 180},  {0, -65536, 90},  {46341, -46341, 45},
        {0, 0, 0},     {65536, 570, 360}, {65536, 572, 359}, {65536, -570, 0}, {65536, -580, 1},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(rotation_from_matrix(row.m0, row.m1), row.degrees) << row.m0 << ", " << row.m1;
    }
}

// The decoder's name is used when a decoder is found; MP3's decoder is named mp3float. Rows
// expecting the enum identifier are ids for which no decoder name is returned.
TEST(CodecName, DecoderNameElseIdentifier) {
    const std::pair<AVCodecID, const char*> cases[] = {
        {AV_CODEC_ID_H264, "h264"},
        {AV_CODEC_ID_HEVC, "hevc"},
        {AV_CODEC_ID_AAC, "aac"},
        {AV_CODEC_ID_MP3, "mp3float"},
        {AV_CODEC_ID_PCM_S16LE, "pcm_s16le"},
        {AV_CODEC_ID_NONE, "AV_CODEC_ID_NONE"},
        {AV_CODEC_ID_VVC, "AV_CODEC_ID_VVC"},
        {AV_CODEC_ID_AVS3, "AV_CODEC_ID_AVS3"},
        {AV_CODEC_ID_MPEGH_3D_AUDIO, "AV_CODEC_ID_MPEGH_3D_AUDIO"},
        {AV_CODEC_ID_TTF, "AV_CODEC_ID_TTF"},
    };
    for (const auto& [id, expected] : cases) {
        EXPECT_EQ(lookup_codec_name(id), expected);
    }
}

// In FFmpeg's enum these values also equal the first-audio, first-subtitle and first-unknown
// markers; the identifier must name the codec.
TEST(CodecName, SharedValuesNameTheCodecNotTheRangeMarker) {
    const std::pair<int, const char*> cases[] = {
        {0x10000, "AV_CODEC_ID_PCM_S16LE"},
        {0x17000, "AV_CODEC_ID_DVD_SUBTITLE"},
        {0x18000, "AV_CODEC_ID_TTF"},
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(codec_id_identifier(static_cast<AVCodecID>(value)), expected);
    }
    EXPECT_EQ(codec_id_identifier(AV_CODEC_ID_WRAPPED_AVFRAME), "AV_CODEC_ID_WRAPPED_AVFRAME");
}

VideoInfo probe(const std::string& path) {
    Result<VideoInfo> info = extract_video_info(path);
    EXPECT_TRUE(info.has_value()) << (info ? "" : describe(info.error()));
    // An empty VideoInfo on failure lets the calling test continue to its field checks.
    return info.value_or(VideoInfo{});
}

TEST(Probe, Mp4WithTagsAndLanguages) {
    const VideoInfo info = probe(test::h264_aac_mp4_160x120_1s_tagged());
    // format_name is the demuxer's comma-separated name list.
    EXPECT_EQ(info.format_name, "mov,mp4,m4a,3gp,3g2,mj2");
    EXPECT_NEAR(info.duration_seconds, 1.0, 0.1);
    EXPECT_GT(info.bit_rate, 0);
    // The album tag is dropped; only title and artist are kept, with the title first.
    EXPECT_EQ(info.metadata,
              (std::vector<MetadataPair>{{"title", "Harbour"}, {"artist", "Painter"}}));
    ASSERT_EQ(info.video_streams.size(), 1u);
    const VideoStreamInfo& video = info.video_streams[0];
    EXPECT_EQ(video.index, 0);
    EXPECT_EQ(video.codec_name, "h264");
    EXPECT_EQ(video.width, 160);
    EXPECT_EQ(video.height, 120);
    EXPECT_EQ(video.pix_fmt, "yuv420p");
    EXPECT_EQ(video.avg_frame_rate, 25.0);
    EXPECT_EQ(video.language, "eng");
    EXPECT_EQ(video.profile, 100);  // High, libx264's default for 4:2:0
    EXPECT_EQ(video.rotation, 0);
    ASSERT_EQ(info.audio_streams.size(), 1u);
    const AudioStreamInfo& audio = info.audio_streams[0];
    EXPECT_EQ(audio.index, 1);
    EXPECT_EQ(audio.codec_name, "aac");
    EXPECT_EQ(audio.sample_rate, 44100);
    EXPECT_EQ(audio.channels, 2);
    EXPECT_GT(audio.bit_rate, 0);
    EXPECT_EQ(audio.language, "fra");
}

// Tag keys match whatever their letter case, the title comes first whatever
// the stored order, and a value that is not UTF-8 is repaired.
TEST(Probe, TagKeysAnyCaseTitleFirstLossyValue) {
    // The FLAC file has upper-case keys and a raw 0xFF byte in its title. That byte comes back as
    // U+FFFD, and COMMENT is dropped.
    const VideoInfo info = probe(test::flac_half_second_upper_case_tags());
    EXPECT_EQ(info.format_name, "flac");
    EXPECT_EQ(info.metadata,
              (std::vector<MetadataPair>{{"title", "a\xEF\xBF\xBDz"}, {"artist", "Painter"}}));
    EXPECT_TRUE(info.video_streams.empty());
}

// The subtitle stream leaves no trace; indices are the container's own.
TEST(Probe, MatroskaHevc10BitSubtitleTwoAudio) {
    const VideoInfo info = probe(test::hevc10_srt_aac_pcm_mkv_160x120_1s());
    EXPECT_EQ(info.format_name, "matroska,webm");
    EXPECT_EQ(info.metadata, (std::vector<MetadataPair>{{"artist", "Painter"}}));
    ASSERT_EQ(info.video_streams.size(), 1u);
    // Index 1, the subtitle, is skipped, so the audio streams keep indices 2 and 3.
    EXPECT_EQ(info.video_streams[0].index, 0);
    EXPECT_EQ(info.video_streams[0].codec_name, "hevc");
    EXPECT_EQ(info.video_streams[0].pix_fmt, "yuv420p10le");
    EXPECT_EQ(info.video_streams[0].profile, 2);  // Main 10
    ASSERT_EQ(info.audio_streams.size(), 2u);
    EXPECT_EQ(info.audio_streams[0].index, 2);
    EXPECT_EQ(info.audio_streams[0].codec_name, "aac");
    // The first audio is mono because the sine source is mono and no channel count was set for it.
    EXPECT_EQ(info.audio_streams[0].channels, 1);
    EXPECT_EQ(info.audio_streams[1].index, 3);
    EXPECT_EQ(info.audio_streams[1].codec_name, "pcm_s16le");
    EXPECT_EQ(info.audio_streams[1].sample_rate, 48000);
    EXPECT_EQ(info.audio_streams[1].language, "ger");
}

// A cover picture is a video stream like any other.
TEST(Probe, Mp3CoverArtIsAVideoStream) {
    const VideoInfo info = probe(test::mp3_1s_png_cover_32x32());
    EXPECT_EQ(info.format_name, "mp3");
    ASSERT_EQ(info.audio_streams.size(), 1u);
    EXPECT_EQ(info.audio_streams[0].codec_name, "mp3float");
    ASSERT_EQ(info.video_streams.size(), 1u);
    // The cover picture is container stream 1, after the audio.
    EXPECT_EQ(info.video_streams[0].index, 1);
    EXPECT_EQ(info.video_streams[0].codec_name, "png");
    EXPECT_EQ(info.video_streams[0].width, 32);
}

TEST(Probe, RotationFromDisplayMatrix) {
    // 45 checks an angle that is not a right angle.
    for (int degrees : {90, 180, 270, 45}) {
        const VideoInfo info = probe(test::h264_aac_mp4_160x120_1s_rotated(degrees));
        ASSERT_EQ(info.video_streams.size(), 1u);
        EXPECT_EQ(info.video_streams[0].rotation, degrees);
    }
}

TEST(Probe, Failures) {
    const TempDir dir;
    // The quotes in the file name check how the description escapes the path.
    const std::string missing = dir / "no \"such\" file.mp4";
    Result<VideoInfo> info = extract_video_info(missing);
    ASSERT_FALSE(info);
    EXPECT_EQ(describe(info.error()),
              "\"Failed to open file: " + dir.path() + "/no \\\"such\\\" file.mp4\"");

    // A path with an embedded NUL is reported with the NUL's position and the path's bytes.
    info = extract_video_info(std::string("a\0b", 3));
    ASSERT_FALSE(info);
    EXPECT_EQ(describe(info.error()), "NulError(1, [97, 0, 98])");

    // The first two packets of a transport stream: the demuxer accepts it,
    // but no stream ever appears.
    const std::string stream = test::read_file(test::h264_ts_1s("160x120", 0));
    // Transport-stream packets are 188 bytes each, so this keeps two packets.
    const std::string truncated = dir / "truncated.ts";
    std::ofstream(truncated, std::ios::binary) << stream.substr(0, 2 * 188);
    info = extract_video_info(truncated);
    ASSERT_FALSE(info);
    EXPECT_EQ(describe(info.error()), "\"Failed to retrieve stream info\"");
}

}  // namespace
}  // namespace morvel
