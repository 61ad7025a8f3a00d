/*
 * Catalogue of generated test media. Each function hands an output file name and ffmpeg arguments
 * to make_media and returns the path. The file names encode codec, container, size, duration and
 * the property a test relies on. Shared fragments end in a space, except testsrc2_160_25fps, which
 * ends at "duration=" for the caller's number, and h264_key_every_10, which starts with a space.
 */
#include "support/catalogue.hpp"

#include <fstream>

#include "support/media.hpp"

namespace morvel::test {

namespace {

// 10 fps for 2 s is 20 frames.
const std::string testsrc_160_2s = "-f lavfi -i testsrc=size=160x120:rate=10:duration=2 ";
const std::string testsrc_160_1s = "-f lavfi -i testsrc=size=160x120:rate=25:duration=1 ";
// Callers append the duration digits and then a fragment that begins with a space.
const std::string testsrc2_160_25fps = "-f lavfi -i testsrc2=size=160x120:rate=25:duration=";
// -g 10 puts a key frame at least every 10 frames.
const std::string h264_key_every_10 = " -c:v libx264 -g 10 -pix_fmt yuv420p";
const std::string sine_1s = "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=1 ";

}  // namespace

// -shortest ends the file at the shorter input.
std::string h264_aac_mp4_160x120_2s() {
    return make_media("h264_aac_mp4_160x120_2s.mp4",
                      "-f lavfi -i testsrc2=size=160x120:rate=25:duration=2 -f lavfi -i "
                      "sine=duration=2 -c:v libx264 -g 10 -pix_fmt yuv420p -c:a aac -shortest");
}

// faststart places the index at the file's start; -g 5 at 10 fps gives a key frame every 0.5 s.
std::string h264_aac_mp4_160x120_2s_faststart() {
    return make_media("h264_aac_mp4_160x120_2s_faststart.mp4",
                      testsrc_160_2s +
                          "-f lavfi -i sine=duration=2 -c:v libx264 -g 5 -c:a aac "
                          "-movflags +faststart -shortest");
}

std::string mpeg4_mp3_mkv_160x120_2s() {
    return make_media("mpeg4_mp3_mkv_160x120_2s.mkv", testsrc_160_2s +
                                                          "-f lavfi -i sine=duration=2 -c:v mpeg4 "
                                                          "-g 5 -c:a libmp3lame -shortest");
}

// Size and offset both go into the file name, so each combination gets its own file; the offset
// shifts timestamps by that many seconds.
std::string h264_ts_1s(const std::string& size, int offset) {
    return make_media("h264_ts_1s_" + size + "_from_" + std::to_string(offset) + ".ts",
                      "-f lavfi -i testsrc=size=" + size +
                          ":rate=10:duration=1 -c:v libx264 -g 5 -output_ts_offset " +
                          std::to_string(offset));
}

// A bare Annex B H.264 stream with no container.
std::string h264_annexb_160x120_2s() {
    return make_media("h264_annexb_160x120_2s.h264", testsrc_160_2s + "-c:v libx264 -f h264");
}

// Timestamps start at 10000 s.
std::string h264_ts_160x120_2s_from_10000s() {
    return make_media(
        "h264_ts_160x120_2s_from_10000s.ts",
        testsrc2_160_25fps + "2" + h264_key_every_10 + " -output_ts_offset 10000 -f mpegts");
}

std::string h264_ts_160x120_1s() {
    return make_media("h264_ts_160x120_1s.ts",
                      testsrc2_160_25fps + "1" + h264_key_every_10 + " -f mpegts");
}

// This source string lacks a trailing space because h264_key_every_10 supplies the leading one.
std::string h264_ts_320x240_1s_from_1s() {
    return make_media("h264_ts_320x240_1s_from_1s.ts",
                      "-f lavfi -i testsrc2=size=320x240:rate=25:duration=1" + h264_key_every_10 +
                          " -output_ts_offset 1 -f mpegts");
}

std::string mpeg4_mkv_160x120_1s() {
    return make_media("mpeg4_mkv_160x120_1s.mkv", testsrc2_160_25fps + "1 -c:v mpeg4");
}

// A solid red picture, 10 frames at 5 fps.
std::string h264_mp4_16x16_2s_solid() {
    return make_media("h264_mp4_16x16_2s_solid.mp4",
                      "-f lavfi -i color=c=red:size=16x16:rate=5:duration=2 -c:v libx264 "
                      "-pix_fmt yuv420p");
}

// 5 fps for 1 s is 5 frames, fewer than the GOP of 10, so only the first frame is a key frame.
std::string h264_mp4_1280x720_1s_one_key_frame() {
    return make_media("h264_mp4_1280x720_1s_one_key_frame.mp4",
                      "-f lavfi -i testsrc2=size=1280x720:rate=5:duration=1 -c:v libx264 "
                      "-preset ultrafast -g 10 -pix_fmt yuv420p");
}

// -g 2 at 5 fps makes every other frame a key frame.
std::string h264_aac_mp4_1920x1080_2s_key_every_other() {
    return make_media("h264_aac_mp4_1920x1080_2s_key_every_other.mp4",
                      "-f lavfi -i testsrc2=size=1920x1080:rate=5:duration=2 "
                      "-f lavfi -i sine=duration=2 -c:v libx264 -preset ultrafast -g 2 "
                      "-pix_fmt yuv420p -c:a aac -shortest");
}

// Tagged with title, artist and album, and the stream languages eng and fra.
std::string h264_aac_mp4_160x120_1s_tagged() {
    return make_media("h264_aac_mp4_160x120_1s_tagged.mp4",
                      testsrc_160_1s + sine_1s +
                          "-c:v libx264 -pix_fmt yuv420p -c:a aac -ac 2 "
                          "-metadata title=Harbour -metadata artist=Painter "
                          "-metadata album=Ignored -metadata:s:v:0 language=eng "
                          "-metadata:s:a:0 language=fra");
}

// Stream-copies the tagged clip and sets the video's rotate metadata.
std::string h264_aac_mp4_160x120_1s_rotated(int degrees) {
    const std::string source = h264_aac_mp4_160x120_1s_tagged();
    return make_media(
        "h264_aac_mp4_160x120_1s_rotated_" + std::to_string(degrees) + ".mp4",
        "-i '" + source + "' -c copy -metadata:s:v:0 rotate=" + std::to_string(degrees));
}

// Input order is test pattern 0, 440 Hz 1, 880 Hz 2, SRT 3, and the maps write video, subtitle,
// then the two audios.
std::string hevc10_srt_aac_pcm_mkv_160x120_1s() {
    const TempDir scratch;
    const std::string subtitles = scratch / "subs.srt";
    std::ofstream(subtitles) << "1\n00:00:00,000 --> 00:00:00,500\nhello\n";
    const std::string second_audio = "-f lavfi -i sine=frequency=880:sample_rate=48000:duration=1 ";
    const std::string inputs = testsrc_160_1s + sine_1s + second_audio + "-i '" + subtitles + "' ";
    return make_media("hevc10_srt_aac_pcm_mkv_160x120_1s.mkv",
                      inputs +
                          "-map 0:v -map 3:s -map 1:a -map 2:a "
                          "-c:v libx265 -pix_fmt yuv420p10le -x265-params log-level=error "
                          "-c:s srt -c:a:0 aac -c:a:1 pcm_s16le "
                          "-metadata artist=Painter -metadata:s:a:1 language=ger");
}

std::string flac_half_second_upper_case_tags() {
    // The raw 0xFF in the title is not valid UTF-8. The single quotes keep the tag value as one
    // argument, as with the quoted paths.
    return make_media(
        "flac_half_second_upper_case_tags.flac",
        "-f lavfi -i sine=duration=0.5 -metadata ARTIST=Painter -metadata 'TITLE=a\xFFz' "
        "-metadata COMMENT=ignored");
}

std::string aac_m4a_1s() {
    return make_media("aac_m4a_1s.m4a", "-f lavfi -i sine=duration=1 -c:a aac");
}

// One red 32x32 PNG frame marked attached_pic becomes the MP3's cover stream.
std::string mp3_1s_png_cover_32x32() {
    return make_media(
        "mp3_1s_png_cover_32x32.mp3",
        "-f lavfi -i sine=duration=1 -f lavfi -i color=c=red:size=32x32:duration=1 "
        "-map 0:a -map 1:v -frames:v 1 -c:a libmp3lame -c:v png -disposition:v attached_pic "
        "-id3v2_version 3");
}

// 0.04 s at the color source's default 25 fps is a single frame.
std::string mp3_1s_jpeg_cover_32x32() {
    return make_media(
        "mp3_1s_jpeg_cover_32x32.mp3",
        "-f lavfi -i sine=duration=1 -f lavfi -i color=c=blue:size=32x32:duration=0.04 "
        "-map 0:a -map 1:v -c:a libmp3lame -c:v mjpeg -disposition:v attached_pic "
        "-id3v2_version 3");
}

std::string png_still_32x24() {
    return make_media("png_still_32x24.png", "-f lavfi -i color=c=red:size=32x24 -frames:v 1");
}

// A single frame of raw RGBA with no header: 160*120*4 = 76800 bytes.
std::string testsrc2_160x120_rgba() {
    return make_media("testsrc2_160x120.rgba",
                      "-f lavfi -i testsrc2=size=160x120 -frames:v 1 -pix_fmt rgba -f rawvideo");
}

}  // namespace morvel::test
