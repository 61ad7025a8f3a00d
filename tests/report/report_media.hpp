// Small media for the report tests, made with the ffmpeg tool on first use.
#pragma once

#include <string>

namespace morvel::test {

// One second of 160x120 H.264 at 25 fps and stereo AAC in MP4, with title,
// artist and album tags and the stream languages "eng" and "fra".
std::string h264_aac_mp4();

// HEVC 10-bit video, an SRT subtitle, AAC and 16-bit PCM audio in Matroska
// (streams 0-3 in that order), with an artist tag and the second audio
// stream's language "ger".
std::string hevc_subtitle_two_audio_mkv();

// The H.264 + AAC clip, copied with `-metadata:s:v:0 rotate=<degrees>`.
std::string rotated_mp4(int degrees);

}  // namespace morvel::test
