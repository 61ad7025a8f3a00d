// The floor for morvel's end-to-end benchmark: opens the video and, for each
// of the N capture times, flushes, seeks backward to the key frame and
// decodes until the first frame, exactly as morvel does. No conversion, no
// PNG, no report, so morvel's time above this is our own.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "ffmpeg/libav.hpp"
#include "ffmpeg/owners.hpp"

namespace {

using morvel::ffmpeg::CodecContextPtr;
using morvel::ffmpeg::FormatContextPtr;
using morvel::ffmpeg::FramePtr;
using morvel::ffmpeg::PacketPtr;

struct Input {
    FormatContextPtr format;
    CodecContextPtr codec;
    int stream = -1;
};

bool open_input(const char* path, Input& input) {
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path, nullptr, nullptr) != 0) return false;
    input.format.reset(format);
    if (avformat_find_stream_info(format, nullptr) < 0) return false;
    input.stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (input.stream < 0) return false;
    const AVCodecParameters* parameters = format->streams[input.stream]->codecpar;
    const AVCodec* decoder = avcodec_find_decoder(parameters->codec_id);
    if (decoder == nullptr) return false;
    input.codec.reset(avcodec_alloc_context3(decoder));
    return input.codec && avcodec_parameters_to_context(input.codec.get(), parameters) >= 0 &&
           avcodec_open2(input.codec.get(), decoder, nullptr) >= 0;
}

// One received frame after one accepted packet, then one drain at the end.
bool decode_first_frame(Input& input, AVPacket* packet, AVFrame* frame) {
    while (av_read_frame(input.format.get(), packet) >= 0) {
        const bool ours = packet->stream_index == input.stream &&
                          avcodec_send_packet(input.codec.get(), packet) == 0;
        av_packet_unref(packet);
        if (ours && avcodec_receive_frame(input.codec.get(), frame) >= 0) return true;
    }
    return avcodec_send_packet(input.codec.get(), nullptr) == 0 &&
           avcodec_receive_frame(input.codec.get(), frame) >= 0;
}

bool grab(Input& input, double seconds, AVPacket* packet, AVFrame* frame) {
    avcodec_flush_buffers(input.codec.get());
    const AVRational base = input.format->streams[input.stream]->time_base;
    const double per_second = static_cast<double>(base.den) / static_cast<double>(base.num);
    const auto target = static_cast<std::int64_t>(std::round(per_second * seconds));
    if (av_seek_frame(input.format.get(), input.stream, target, AVSEEK_FLAG_BACKWARD) < 0) {
        return false;
    }
    const bool got = decode_first_frame(input, packet, frame);
    av_frame_unref(frame);
    return got;
}

}  // namespace

int main(int argc, char** argv) {
    unsigned long count = 0;
    if (argc != 3 ||
        std::from_chars(argv[2], argv[2] + std::strlen(argv[2]), count).ec != std::errc{}) {
        std::fputs("usage: decode_floor VIDEO COUNT\n", stderr);
        return 2;
    }
    av_log_set_level(AV_LOG_PANIC);
    Input input;
    if (!open_input(argv[1], input)) {
        std::fprintf(stderr, "decode_floor: cannot open %s\n", argv[1]);
        return 1;
    }
    const PacketPtr packet(av_packet_alloc());
    const FramePtr frame(av_frame_alloc());
    if (!packet || !frame) return 1;
    const double duration = static_cast<double>(input.format->duration) / 1000000.0;
    const double slots = static_cast<double>(count) + 1.0;
    unsigned long decoded = 0;
    for (unsigned long i = 0; duration > 0.0 && i < count; ++i) {
        decoded += grab(input, (static_cast<double>(i + 1) / slots) * duration, packet.get(),
                        frame.get());
    }
    // Proof that the work was done, and a check that every time gave a frame.
    std::printf("%lu of %lu frames decoded\n", decoded, count);
    return 0;
}
