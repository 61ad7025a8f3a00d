// One owner per FFmpeg object: each alias frees with the matching FFmpeg
// function, so every path out of a job releases what it created.
#pragma once

#include <memory>

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace morvel::ffmpeg {

struct FormatContextDeleter {
    void operator()(AVFormatContext* context) const;  // avformat_close_input
};
struct CodecContextDeleter {
    void operator()(AVCodecContext* context) const;  // avcodec_free_context
};
struct FrameDeleter {
    void operator()(AVFrame* frame) const;  // av_frame_free
};
struct PacketDeleter {
    void operator()(AVPacket* packet) const;  // av_packet_free
};
struct SwsContextDeleter {
    void operator()(SwsContext* context) const;  // sws_freeContext
};

using FormatContextPtr = std::unique_ptr<AVFormatContext, FormatContextDeleter>;
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextDeleter>;
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;
using SwsContextPtr = std::unique_ptr<SwsContext, SwsContextDeleter>;

}  // namespace morvel::ffmpeg
