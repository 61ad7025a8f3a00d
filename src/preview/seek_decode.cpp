#include "preview/seek_decode.hpp"

#include <cmath>
#include <limits>
#include <utility>

#include "ffmpeg/input.hpp"
#include "ffmpeg/memory.hpp"
#include "preview/capture_origin.hpp"
#include "preview/key_packet.hpp"
#include "preview/saturating.hpp"
#include "preview/stream_reader.hpp"

namespace morvel {

namespace {

using Limits = std::numeric_limits<std::int64_t>;

std::int64_t saturating_round(double value) {
    constexpr double two_to_63 = 9223372036854775808.0;
    if (std::isnan(value)) return 0;
    const double rounded = std::round(value);
    if (rounded >= two_to_63) return Limits::max();
    if (rounded < -two_to_63) return Limits::min();
    return static_cast<std::int64_t>(rounded);
}

// One receive attempt into a fresh frame; null when nothing comes out.
Result<ffmpeg::FramePtr> receive_one(AVCodecContext* codec) {
    ffmpeg::FramePtr frame{av_frame_alloc()};
    if (!frame) return fail(memory_refused());
    const int received = avcodec_receive_frame(codec, frame.get());
    if (ffmpeg::out_of_memory(received)) return fail(memory_refused());
    if (received < 0) return ffmpeg::FramePtr{};
    return frame;
}

// One packet, or null to drain the decoder once the input has ended (it
// may still hold a picture), then one receive attempt. A refused packet, or
// one after which the decoder delivers nothing, yields null, and reading
// goes on.
Result<ffmpeg::FramePtr> decode(AVCodecContext* codec, const AVPacket* packet) {
    const int sent = avcodec_send_packet(codec, packet);
    if (ffmpeg::out_of_memory(sent)) return fail(memory_refused());
    if (sent != 0) return ffmpeg::FramePtr{};
    return receive_one(codec);
}

}  // namespace

std::int64_t target_timestamp(AVRational time_base, std::int64_t origin, double seconds) {
    // The quotient first: seconds × den ÷ num can round the other way near a half.
    const double per_second = static_cast<double>(time_base.den) / time_base.num;
    return saturating_add(saturating_round(per_second * seconds), origin);
}

Result<VideoDecoder> open_video(const std::string& path) {
    Result<ffmpeg::FormatContextPtr> opened =
        ffmpeg::open_input(path, "Failed to open input file: ");
    if (!opened) return fail(std::move(opened.error()));
    ffmpeg::FormatContextPtr format = std::move(*opened);
    const int index = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0) return fail_own("No video stream found.");
    const AVStream* stream = format->streams[index];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (codec == nullptr) return fail_own("Unsupported codec.");
    ffmpeg::CodecContextPtr context{avcodec_alloc_context3(codec)};
    if (!context) return fail_own("Failed to allocate codec context");
    ffmpeg::watch_for_refused_memory();
    const int copied = avcodec_parameters_to_context(context.get(), stream->codecpar);
    if (ffmpeg::out_of_memory(copied)) return fail(memory_refused());
    if (copied < 0) return fail_own("Failed to copy codec parameters.");
    const int opened_codec = avcodec_open2(context.get(), codec, nullptr);
    if (ffmpeg::out_of_memory(opened_codec)) return fail(memory_refused());
    if (opened_codec < 0) return fail_own("Failed to open codec.");
    const Result<std::int64_t> origin = find_capture_origin(*format, index);
    if (!origin) return fail(origin.error());

    VideoDecoder decoder;
    decoder.time_base = stream->time_base;
    decoder.duration_seconds = ffmpeg::duration_seconds(*format);
    decoder.stream_index = index;
    decoder.width = context->width;
    decoder.height = context->height;
    decoder.capture_origin = *origin;
    decoder.format_ctx = std::move(format);
    decoder.codec_ctx = std::move(context);
    return decoder;
}

Result<ffmpeg::FramePtr> grab_frame_at_time(VideoDecoder& decoder, double seconds) {
    AVCodecContext* codec = decoder.codec_ctx.get();
    // Nothing of the previous grab may carry over, a drained decoder included.
    avcodec_flush_buffers(codec);
    const std::int64_t target =
        target_timestamp(decoder.time_base, decoder.capture_origin, seconds);
    // Memory refused anywhere in the grab ends the job: the decoder reports
    // a refused picture as invalid data, which would read as "no frame here".
    ffmpeg::watch_for_refused_memory();
    StreamReader reader(*decoder.format_ctx, decoder.stream_index);
    if (!reader.seek_backward(target)) {
        if (reader.refused()) return fail(memory_refused());
        return ffmpeg::FramePtr{};
    }
    const ffmpeg::PacketPtr packet{av_packet_alloc()};
    if (!packet) return fail_own("Failed to allocate packet");
    const Result<bool> landed = read_from_key_packet(reader, target, *packet);
    if (!landed) return fail(landed.error());
    // The key packet in hand first, then every packet of the stream as read.
    // End of input and read errors are not told apart: both end the reading.
    for (bool in_hand = *landed; in_hand; in_hand = reader.read(*packet)) {
        Result<ffmpeg::FramePtr> frame = decode(codec, packet.get());
        av_packet_unref(packet.get());
        if (!frame || *frame) return frame;
    }
    if (reader.refused()) return fail(memory_refused());
    return decode(codec, nullptr);
}

}  // namespace morvel
