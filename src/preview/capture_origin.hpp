// Where capture time 0 lies on the video stream's timeline.
#pragma once

#include <cstdint>
#include <optional>

#include "ffmpeg/libav.hpp"
#include "platform/error.hpp"

namespace morvel {

// The timestamp in `time_base` that capture time 0 stands for. The duration
// is a span from the container's start in some containers (MPEG-TS, FLV, IVF,
// Ogg) and an end counted from 0 in others (MP4, Matroska, NUT), so times
// count from the start where start + duration lies nearer the video's real
// end than the duration alone does, else from 0. Without that end (an input
// that does not seek) a duration derived from timestamps counts from the
// start. `start_time`, `duration` and `video_end` are in AV_TIME_BASE units;
// an unknown or zero start counts from 0.
std::int64_t capture_time_origin(std::int64_t start_time, std::int64_t duration,
                                 std::optional<std::int64_t> video_end,
                                 AVDurationEstimationMethod estimation, AVRational time_base);

// Where the video stream really ends, in AV_TIME_BASE units: the latest
// presentation end among the packets from a seek near the end to the end of
// input, read without decoding. None where the input does not seek or no
// packet of the stream is found there. Leaves the demuxer at the end.
// Memory refused to FFmpeg on the way is memory_refused().
Result<std::optional<std::int64_t>> find_video_end(AVFormatContext& format, int stream_index);

// The capture origin of an opened input, in the stream's time base. Only a
// start other than 0 costs the reads of find_video_end.
Result<std::int64_t> find_capture_origin(AVFormatContext& format, int stream_index);

}  // namespace morvel
