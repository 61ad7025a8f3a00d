/*
 * Each deleter hands its pointer to the matching FFmpeg free function. The functions that take a
 * pointer's address clear only the deleter's local copy.
 */
#include "ffmpeg/owners.hpp"

#include "ffmpeg/libav.hpp"

namespace morvel::ffmpeg {

void FormatContextDeleter::operator()(AVFormatContext* context) const {
    avformat_close_input(&context);
}
void CodecContextDeleter::operator()(AVCodecContext* context) const {
    avcodec_free_context(&context);
}
void FrameDeleter::operator()(AVFrame* frame) const { av_frame_free(&frame); }
void PacketDeleter::operator()(AVPacket* packet) const { av_packet_free(&packet); }
void SwsContextDeleter::operator()(SwsContext* context) const { sws_freeContext(context); }

}  // namespace morvel::ffmpeg
