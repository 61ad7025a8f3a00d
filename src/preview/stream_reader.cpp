/*
 * Wraps seeking and reading of one stream; each call updates one refusal flag, and once FFmpeg has
 * refused memory no further FFmpeg call is made.
 */
#include "preview/stream_reader.hpp"

#include "ffmpeg/memory.hpp"

namespace morvel {

bool StreamReader::seek_backward(std::int64_t target) {
    if (refused_) return false;
    const int sought = av_seek_frame(&format_, stream_index_, target, AVSEEK_FLAG_BACKWARD);
    refused_ = ffmpeg::out_of_memory(sought);
    return !refused_ && sought >= 0;
}

bool StreamReader::read(AVPacket& packet) {
    while (!refused_) {
        const int read = av_read_frame(&format_, &packet);
        refused_ = ffmpeg::out_of_memory(read);
        if (refused_ || read < 0) return false;
        if (packet.stream_index == stream_index_) return true;
        // Other streams' packets are released before the packet is read into again.
        av_packet_unref(&packet);
    }
    return false;
}

}  // namespace morvel
