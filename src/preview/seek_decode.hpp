// Opening the video for decoding and grabbing one decoded frame near a time.
#pragma once

#include <cstdint>
#include <string>

#include "ffmpeg/libav.hpp"
#include "ffmpeg/owners.hpp"
#include "platform/error.hpp"

namespace morvel {

// The opened input of the screenshot job. Members are destroyed in reverse
// order, so the decoder context is freed before the input is closed.
struct VideoDecoder {
    ffmpeg::FormatContextPtr format_ctx;
    ffmpeg::CodecContextPtr codec_ctx;
    AVRational time_base{};
    double duration_seconds = 0.0;
    int stream_index = 0;
    // The decoder's size right after opening; never updated while decoding.
    int width = 0;
    int height = 0;
    // The timestamp in `time_base` that capture time 0 stands for, found
    // once when the input is opened (see capture_origin.hpp).
    std::int64_t capture_origin = 0;
};

// Opens `path` (any URL FFmpeg accepts) and the decoder of its best video
// stream. On failure nothing stays open; memory refused to FFmpeg is
// memory_refused().
Result<VideoDecoder> open_video(const std::string& path);

// The first frame the decoder delivers when fed from the key packet at or
// before `seconds` (see key_packet.hpp): precise to the key frame, not to
// the frame. A null frame means none was had at that time, which is no
// error; memory refused to FFmpeg on the way is memory_refused(), however
// FFmpeg words it.
Result<ffmpeg::FramePtr> grab_frame_at_time(VideoDecoder& decoder, double seconds);

// `seconds` as a timestamp in `time_base` (rounded half away from zero,
// saturating, NaN as 0) past `origin`, itself in `time_base`; the sum
// saturates too.
std::int64_t target_timestamp(AVRational time_base, std::int64_t origin, double seconds);

}  // namespace morvel
