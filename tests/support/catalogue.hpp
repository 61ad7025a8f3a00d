// Every test's generated media, each made once with the ffmpeg tool on first
// use (see make_media). Named for what they are: codecs, container, picture
// size, length, and what sets them apart.
#pragma once

#include <string>

namespace morvel::test {

// Ordinary videos.

// H.264 (4:2:0, a key frame every 0.4 s) + AAC in MP4, 160x120, 2 s.
std::string h264_aac_mp4_160x120_2s();
// H.264 (4:4:4, a key frame every 0.5 s) + AAC in MP4, 160x120, 2 s, index
// up front: cut short, it still opens.
std::string h264_aac_mp4_160x120_2s_faststart();
// MPEG-4 part 2 (a key frame every 0.5 s) + MP3 in Matroska, 160x120, 2 s.
std::string mpeg4_mp3_mkv_160x120_2s();
// H.264 in MPEG-TS at `size` ("160x120"), 1 s at 10 fps, timestamps from `offset` s.
std::string h264_ts_1s(const std::string& size, int offset);
// Raw Annex B H.264, 160x120, 2 s: no container, so no duration.
std::string h264_annexb_160x120_2s();

// H.264 (a key frame every 0.4 s) in MPEG-TS, 160x120, 2 s, timestamps from
// 10001.4 s.
std::string h264_ts_160x120_2s_from_10000s();
// H.264 (a key frame every 0.4 s) in MPEG-TS, 160x120, 1 s; with the next, the
// two parts of one stream whose picture size changes.
std::string h264_ts_160x120_1s();
// H.264 (a key frame every 0.4 s) in MPEG-TS, 320x240, 1 s, timestamps from 1 s
// past the 160x120 part, so the two joined play on seamlessly.
std::string h264_ts_320x240_1s_from_1s();
// MPEG-4 part 2 in Matroska, 160x120, 1 s.
std::string mpeg4_mkv_160x120_1s();

// Videos whose size or content is the point.

// H.264 of one colour, 16x16, 2 s: its screenshots are far smaller than its report.
std::string h264_mp4_16x16_2s_solid();
// H.264, 1280x720, 1 s, one key frame: every capture decodes just that.
std::string h264_mp4_1280x720_1s_one_key_frame();
// H.264 + AAC in MP4, 1920x1080, 2 s at 5 fps, a key frame every other picture.
std::string h264_aac_mp4_1920x1080_2s_key_every_other();

// Streams and tags for the report.

// H.264 (25 fps) + stereo 44.1 kHz AAC in MP4, 160x120, 1 s, with title,
// artist and album tags and the stream languages "eng" and "fra".
std::string h264_aac_mp4_160x120_1s_tagged();
// The tagged clip, copied with `-metadata:s:v:0 rotate=<degrees>`.
std::string h264_aac_mp4_160x120_1s_rotated(int degrees);
// HEVC 10-bit, an SRT subtitle, mono AAC and 48 kHz 16-bit PCM in Matroska
// (streams 0-3 in that order), 160x120, 1 s, with an artist tag and the
// second audio stream's language "ger".
std::string hevc10_srt_aac_pcm_mkv_160x120_1s();
// FLAC audio alone, 0.5 s, with upper-case tag keys: ARTIST, TITLE (not
// UTF-8), then COMMENT.
std::string flac_half_second_upper_case_tags();

// Audio, pictures and covers.

// AAC audio alone in M4A, 1 s.
std::string aac_m4a_1s();
// MP3, 1 s, with an attached 32x32 PNG cover picture.
std::string mp3_1s_png_cover_32x32();
// MP3, 1 s, with an attached 32x32 JPEG cover picture (full-range YUV).
std::string mp3_1s_jpeg_cover_32x32();
// One 32x24 PNG picture of one colour.
std::string png_still_32x24();
// One 160x120 testsrc2 picture as packed RGBA, no header.
std::string testsrc2_160x120_rgba();

}  // namespace morvel::test
