#include "preview/capture_origin.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "ffmpeg/owners.hpp"
#include "preview/saturating.hpp"
#include "preview/stream_reader.hpp"

namespace morvel {

namespace {

using ffmpeg::microseconds;

// The first look at the end starts this far before the later of the two
// ends the duration may mean: past any reordering delay, so that the frame
// shown last is among the packets read.
constexpr std::int64_t first_look_back = AV_TIME_BASE;

bool seekable(const AVFormatContext& format) {
    return format.pb != nullptr && (format.pb->seekable & AVIO_SEEKABLE_NORMAL) != 0;
}

struct Tail {
    bool stream_seen = false;
    // The latest pts + duration among the stream's packets.
    std::optional<std::int64_t> end;
};

Tail read_tail(StreamReader& reader, AVPacket& packet) {
    Tail tail;
    while (reader.read(packet)) {
        tail.stream_seen = true;
        if (packet.pts != AV_NOPTS_VALUE) {
            const std::int64_t end =
                saturating_add(packet.pts, std::max<std::int64_t>(packet.duration, 0));
            tail.end = std::max(tail.end.value_or(end), end);
        }
        av_packet_unref(&packet);
    }
    return tail;
}

// The video's end in the stream's time base, looked for from `end_guess`
// back; none where no packet there has a timestamp.
std::optional<std::int64_t> find_end_from(StreamReader& reader, std::int64_t end_guess,
                                          std::int64_t stream_start, AVPacket& packet) {
    // Some demuxers land at the end of input, not on the last key frame, when
    // the target lies past the last packet: look further back until packets
    // come.
    std::int64_t look_back = std::max<std::int64_t>(
        av_rescale_q(first_look_back, microseconds, reader.stream().time_base), 1);
    for (;;) {
        const std::int64_t target = saturating_sub(end_guess, look_back);
        if (reader.seek_backward(target)) {
            const Tail tail = read_tail(reader, packet);
            if (tail.end) return tail.end;
            // Packets without timestamps tell no end, however far back.
            if (tail.stream_seen) return std::nullopt;
        }
        if (reader.refused() || target <= stream_start) return std::nullopt;
        look_back = saturating_add(look_back, look_back);
    }
}

}  // namespace

std::int64_t capture_time_origin(std::int64_t start_time, std::int64_t duration,
                                 std::optional<std::int64_t> video_end,
                                 AVDurationEstimationMethod estimation, AVRational time_base) {
    if (start_time == AV_NOPTS_VALUE || start_time == 0) return 0;
    bool from_start = estimation == AVFMT_DURATION_FROM_PTS;
    if (video_end && duration > 0) {
        // In doubles: the sums of untrusted values must not wrap.
        const double end = static_cast<double>(*video_end);
        const double span = static_cast<double>(duration);
        const double miss_from_start = std::fabs(static_cast<double>(start_time) + span - end);
        const double miss_from_zero = std::fabs(span - end);
        if (miss_from_start != miss_from_zero) from_start = miss_from_start < miss_from_zero;
    }
    return from_start ? av_rescale_q(start_time, microseconds, time_base) : 0;
}

Result<std::optional<std::int64_t>> find_video_end(AVFormatContext& format, int stream_index) {
    if (!seekable(format)) return std::nullopt;
    const ffmpeg::PacketPtr packet{av_packet_alloc()};
    if (!packet) return fail(memory_refused());
    StreamReader reader(format, stream_index);
    const AVStream& stream = reader.stream();
    const std::int64_t later_end =
        std::max(format.duration, saturating_add(format.start_time, format.duration));
    const std::int64_t stream_start =
        stream.start_time != AV_NOPTS_VALUE
            ? stream.start_time
            : av_rescale_q(format.start_time, microseconds, stream.time_base);
    const std::optional<std::int64_t> end = find_end_from(
        reader, av_rescale_q(later_end, microseconds, stream.time_base), stream_start, *packet);
    if (reader.refused()) return fail(memory_refused());
    if (!end) return std::nullopt;
    return av_rescale_q(*end, stream.time_base, microseconds);
}

Result<std::int64_t> find_capture_origin(AVFormatContext& format, int stream_index) {
    std::optional<std::int64_t> end;
    if (format.start_time != AV_NOPTS_VALUE && format.start_time != 0 && format.duration > 0) {
        Result<std::optional<std::int64_t>> found = find_video_end(format, stream_index);
        if (!found) return fail(std::move(found.error()));
        end = *found;
    }
    return capture_time_origin(format.start_time, format.duration, end,
                               format.duration_estimation_method,
                               format.streams[stream_index]->time_base);
}

}  // namespace morvel
