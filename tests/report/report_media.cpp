/*
 * Builds the report tests' media by passing an output file name and ffmpeg arguments to
 * make_media, which returns the file's path. The shared lavfi sources end in a space so they can
 * be concatenated before further options.
 */
#include "report_media.hpp"

#include <fstream>

#include "support/media.hpp"

namespace morvel::test {

namespace {

// Test pattern at 160x120, 25 fps, one second long.
const std::string video_source = "-f lavfi -i testsrc=size=160x120:rate=25:duration=1 ";
const std::string audio_source = "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=1 ";

}  // namespace

std::string h264_aac_mp4() {
    return make_media("report-h264-aac.mp4",
                      video_source + audio_source +
                          "-c:v libx264 -pix_fmt yuv420p -c:a aac -ac 2 "
                          "-metadata title=Harbour -metadata artist=Painter "
                          "-metadata album=Ignored -metadata:s:v:0 language=eng "
                          "-metadata:s:a:0 language=fra");
}

std::string hevc_subtitle_two_audio_mkv() {
    const TempDir scratch;
    const std::string subtitles = scratch / "subs.srt";
    // One SRT cue from 0 to 0.5 s.
    std::ofstream(subtitles) << "1\n00:00:00,000 --> 00:00:00,500\nhello\n";
    const std::string second_audio = "-f lavfi -i sine=frequency=880:sample_rate=48000:duration=1 ";
    const std::string inputs =
        video_source + audio_source + second_audio + "-i '" + subtitles + "' ";
    // The maps fix the stream order as video, subtitle, 440 Hz audio, 880 Hz audio, giving streams
    // 0 to 3; input 3 is the SRT file.
    return make_media("report-hevc10-sub-2audio.mkv",
                      inputs +
                          "-map 0:v -map 3:s -map 1:a -map 2:a "
                          "-c:v libx265 -pix_fmt yuv420p10le -x265-params log-level=error "
                          "-c:s srt -c:a:0 aac -c:a:1 pcm_s16le "
                          "-metadata artist=Painter -metadata:s:a:1 language=ger");
}

// Stream-copies the H.264 + AAC clip. The file name carries the angle, so each angle gets its own
// file.
std::string rotated_mp4(int degrees) {
    const std::string source = h264_aac_mp4();
    return make_media(
        "report-rotate-" + std::to_string(degrees) + ".mp4",
        "-i '" + source + "' -c copy -metadata:s:v:0 rotate=" + std::to_string(degrees));
}

}  // namespace morvel::test
