#include "preview/key_packet.hpp"

#include <algorithm>
#include <limits>

#include "preview/saturating.hpp"

namespace morvel {

namespace {

using ffmpeg::microseconds;
constexpr std::int64_t no_bound = std::numeric_limits<std::int64_t>::max();

// Short enough that the first step back rarely passes more than one key
// frame; each later step doubles.
constexpr std::int64_t first_step = AV_TIME_BASE / 2;

bool is_key(const AVPacket& packet) { return (packet.flags & AV_PKT_FLAG_KEY) != 0; }

// A key packet at or before the target, or one whose time is unknown, is
// where the seek was to land. Past the target it is where the seek went too
// far, or the stream's first key frame, which stepping back finds again.
bool landed_on_key_packet(const AVPacket& packet, std::int64_t target) {
    const std::int64_t timestamp = seek_timestamp(packet);
    return is_key(packet) && (timestamp == AV_NOPTS_VALUE || timestamp <= target);
}

// Whether a packet read before the target in decoding order is also shown
// by then: its pts, where known, may lie later by the reordering delay.
bool shown_by(const AVPacket& packet, std::int64_t target) {
    return packet.pts == AV_NOPTS_VALUE || packet.pts <= target;
}

// What reading on from a landing found before passing the target.
struct Window {
    // Where a seek reaches the last key packet shown at or before the
    // target: its own timestamp, or the last one before it where it has none.
    std::int64_t key_seek_target = AV_NOPTS_VALUE;
    // The window's first timestamp, where the next window ends.
    std::int64_t first_timestamp = AV_NOPTS_VALUE;
};

// Reads the stream's packets from the one in `packet` on, until one lies
// past `target` or at `bound`; that one stays in `packet`. False when the
// input ended first.
bool scan_window(StreamReader& reader, std::int64_t target, std::int64_t bound, AVPacket& packet,
                 Window& window) {
    std::int64_t last_timestamp = AV_NOPTS_VALUE;
    for (;;) {
        const std::int64_t timestamp = seek_timestamp(packet);
        if (timestamp != AV_NOPTS_VALUE) {
            if (timestamp > target || timestamp >= bound) return true;
            if (window.first_timestamp == AV_NOPTS_VALUE) window.first_timestamp = timestamp;
            last_timestamp = timestamp;
        }
        if (is_key(packet) && shown_by(packet, target) && last_timestamp != AV_NOPTS_VALUE) {
            window.key_seek_target = last_timestamp;
        }
        av_packet_unref(&packet);
        if (!reader.read(packet)) return false;
    }
}

// Where the stream flags no key packets, decoding starts where the seek to
// the target lands, as if none were looked for.
bool read_from_landing(StreamReader& reader, std::int64_t target, AVPacket& packet) {
    av_packet_unref(&packet);
    if (!reader.seek_backward(target)) return false;
    return reader.read(packet);
}

// Seeks to a key packet found earlier and reads up to it; a key packet
// before it, where the seek lands early, is passed over.
bool read_key_packet_at(StreamReader& reader, std::int64_t target, std::int64_t key_seek_target,
                        AVPacket& packet) {
    av_packet_unref(&packet);
    if (!reader.seek_backward(key_seek_target)) {
        return read_from_landing(reader, target, packet);
    }
    while (reader.read(packet)) {
        const std::int64_t timestamp = seek_timestamp(packet);
        if (is_key(packet) && (timestamp == AV_NOPTS_VALUE || timestamp >= key_seek_target)) {
            return true;
        }
        av_packet_unref(&packet);
    }
    return false;
}

// No key frame lies at or before the target: the stream's first key packet,
// read on from the window at its start.
bool read_on_to_first_key_packet(StreamReader& reader, std::int64_t target, bool in_hand,
                                 AVPacket& packet) {
    while (in_hand) {
        if (is_key(packet)) return true;
        av_packet_unref(&packet);
        in_hand = reader.read(packet);
    }
    return read_from_landing(reader, target, packet);
}

bool step_back_to_key_packet(StreamReader& reader, std::int64_t target, AVPacket& packet) {
    const AVStream& stream = reader.stream();
    const std::int64_t stream_start = stream.start_time != AV_NOPTS_VALUE ? stream.start_time : 0;
    Window window;
    scan_window(reader, target, no_bound, packet, window);
    std::int64_t bound =
        window.first_timestamp != AV_NOPTS_VALUE ? window.first_timestamp : no_bound;
    std::int64_t step =
        std::max<std::int64_t>(av_rescale_q(first_step, microseconds, stream.time_base), 1);
    while (window.key_seek_target == AV_NOPTS_VALUE) {
        const StepBack back = step_back(target, step, stream_start);
        av_packet_unref(&packet);
        if (!reader.seek_backward(back.seek_target)) {
            return read_from_landing(reader, target, packet);
        }
        window = Window{};
        bool in_hand = reader.read(packet);
        if (in_hand) in_hand = scan_window(reader, target, bound, packet, window);
        if (window.key_seek_target != AV_NOPTS_VALUE) break;
        if (back.from_stream_start) {
            return read_on_to_first_key_packet(reader, target, in_hand, packet);
        }
        if (window.first_timestamp != AV_NOPTS_VALUE)
            bound = std::min(bound, window.first_timestamp);
        step = saturating_add(step, step);
    }
    return read_key_packet_at(reader, target, window.key_seek_target, packet);
}

}  // namespace

std::int64_t seek_timestamp(const AVPacket& packet) {
    return packet.dts != AV_NOPTS_VALUE ? packet.dts : packet.pts;
}

StepBack step_back(std::int64_t target, std::int64_t step, std::int64_t stream_start) {
    const std::int64_t back = saturating_sub(target, step);
    if (back > stream_start) return {back, false};
    return {saturating_sub(stream_start, step), true};
}

Result<bool> read_from_key_packet(StreamReader& reader, std::int64_t target, AVPacket& packet) {
    bool in_hand = reader.read(packet);
    if (in_hand && !landed_on_key_packet(packet, target)) {
        in_hand = step_back_to_key_packet(reader, target, packet);
    }
    if (reader.refused()) return fail(memory_refused());
    return in_hand;
}

}  // namespace morvel
