// Our report against ffprobe's view of the same file, for every field the
// two share (codec_name differs by design: ours is the decoder's name, and
// ffprobe shows profiles by name).
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "support/catalogue.hpp"
#include "support/process.hpp"
#include "video_info/extractor.hpp"

namespace morvel {
namespace {

using Section = std::map<std::string, std::string>;

// The format section plus each stream section, keyed by ffprobe's stream index.
struct Probed {
    Section format;
    std::map<int, Section> streams;  // by index
};

// ffprobe's default writer: "[STREAM]" ... "[/STREAM]" sections of key=value
// lines; side data sections nest inside their stream and share its keys.
Probed ffprobe(const std::string& path) {
    // Only fields both reports share are requested; stream tags appear as TAG:language and
    // side-data rotation as rotation.
    const test::RunResult result = test::run(
        "/usr/bin/ffprobe",
        {"-v", "error", "-show_entries",
         "format=format_name,duration,bit_rate:stream=index,codec_type,width,height,pix_fmt,"
         "avg_frame_rate,level,bit_rate,sample_rate,channels:stream_tags=language:"
         "stream_side_data=rotation",
         "-of", "default", path});
    // A nonzero exit fails the test, but parsing still goes on over whatever was printed.
    EXPECT_EQ(result.status, 0) << result.err;
    Probed probed;
    Section current;
    std::istringstream lines(result.out);
    // Opening lines and side-data markers contain no '=', so they are skipped, and side-data keys
    // land in the enclosing stream's map.
    for (std::string line; std::getline(lines, line);) {
        if (line == "[/STREAM]") {
            // at throws if a stream section had no index line.
            probed.streams[std::stoi(current.at("index"))] = current;
            current.clear();
        } else if (line == "[/FORMAT]") {
            probed.format = current;
            current.clear();
        } else if (const auto equals = line.find('='); equals != std::string::npos) {
            // The split is at the first '=', so a value may itself contain '='.
            current[line.substr(0, equals)] = line.substr(equals + 1);
        }
    }
    return probed;
}

// ffprobe prints "N/A" where FFmpeg reports no bit rate; ours is then 0.
std::int64_t bit_rate_of(const Section& section) {
    const std::string& text = section.at("bit_rate");
    // Any other non-numeric text makes stoll throw.
    return text == "N/A" ? 0 : std::stoll(text);
}

// "25/1" gives 25.0, and "0/0" gives 0.0 rather than NaN.
double rate_of(const std::string& fraction) {
    const auto slash = fraction.find('/');
    const double den = std::stod(fraction.substr(slash + 1));
    return den == 0 ? 0.0 : std::stod(fraction.substr(0, slash)) / den;
}

std::string language_of(const Section& section) {
    const auto found = section.find("TAG:language");
    return found == section.end() ? "" : found->second;
}

int rotation_of(const Section& section) {
    const auto found = section.find("rotation");
    // Negative rotations are folded into 0-359, so -90 becomes 270.
    return found == section.end() ? 0 : (std::stoi(found->second) + 360) % 360;
}

void expect_same_as_ffprobe(const std::string& path) {
    SCOPED_TRACE(path);
    const Result<VideoInfo> info = extract_video_info(path);
    ASSERT_TRUE(info);
    const Probed probed = ffprobe(path);
    EXPECT_EQ(info->format_name, probed.format.at("format_name"));
    // Durations must agree to 1e-6 s.
    EXPECT_NEAR(info->duration_seconds, std::stod(probed.format.at("duration")), 1e-6);
    EXPECT_EQ(info->bit_rate, bit_rate_of(probed.format));

    std::size_t media_streams = 0;
    for (const auto& [index, stream] : probed.streams) {
        // Each video or audio stream adds one; subtitle and other streams add nothing.
        media_streams += stream.at("codec_type") == "video" || stream.at("codec_type") == "audio";
    }
    EXPECT_EQ(info->video_streams.size() + info->audio_streams.size(), media_streams);

    for (const VideoStreamInfo& video : info->video_streams) {
        // at throws unless our index is also ffprobe's, so the indices must be the container's
        // own.
        const Section& stream = probed.streams.at(video.index);
        EXPECT_EQ(stream.at("codec_type"), "video");
        EXPECT_EQ(video.width, std::stoi(stream.at("width")));
        EXPECT_EQ(video.height, std::stoi(stream.at("height")));
        EXPECT_EQ(video.pix_fmt, stream.at("pix_fmt"));
        EXPECT_EQ(video.avg_frame_rate, rate_of(stream.at("avg_frame_rate")));
        // level is compared even though codec_name and profile are not.
        EXPECT_EQ(video.level, std::stoi(stream.at("level")));
        EXPECT_EQ(video.bit_rate, bit_rate_of(stream));
        EXPECT_EQ(video.language, language_of(stream));
        EXPECT_EQ(video.rotation, rotation_of(stream));
    }
    for (const AudioStreamInfo& audio : info->audio_streams) {
        const Section& stream = probed.streams.at(audio.index);
        EXPECT_EQ(stream.at("codec_type"), "audio");
        EXPECT_EQ(audio.sample_rate, std::stoi(stream.at("sample_rate")));
        EXPECT_EQ(audio.channels, std::stoi(stream.at("channels")));
        EXPECT_EQ(audio.bit_rate, bit_rate_of(stream));
        EXPECT_EQ(audio.language, language_of(stream));
    }
}

// The tagged MP4, the four-stream Matroska file and a rotated MP4.
TEST(FfprobeCrossCheck, SharedFieldsAgree) {
    expect_same_as_ffprobe(test::h264_aac_mp4_160x120_1s_tagged());
    expect_same_as_ffprobe(test::hevc10_srt_aac_pcm_mkv_160x120_1s());
    expect_same_as_ffprobe(test::h264_aac_mp4_160x120_1s_rotated(270));
}

}  // namespace
}  // namespace morvel
