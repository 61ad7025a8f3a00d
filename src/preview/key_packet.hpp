// The packet a grab feeds the decoder from: a key packet of the stream, the
// last at or before the target time where the seek did not land on one.
#pragma once

#include <cstdint>

#include "ffmpeg/libav.hpp"
#include "platform/error.hpp"
#include "preview/stream_reader.hpp"

namespace morvel {

// The timestamp that seeks order a packet by: its dts where known, else its
// pts; AV_NOPTS_VALUE with neither.
std::int64_t seek_timestamp(const AVPacket& packet);

// Where a step back of `step` from `target` seeks. Once that reaches the
// stream's first timestamp `stream_start`, it seeks `step` before the start
// instead, so that the landing is the stream's first packet even where
// decoding times begin before the first presentation time.
struct StepBack {
    std::int64_t seek_target;
    bool from_stream_start;
};
StepBack step_back(std::int64_t target, std::int64_t step, std::int64_t stream_start);

// After `reader`'s backward seek to `target`: reads into `packet` the packet
// of the stream that decoding starts from, or returns false at the end of
// input.
// A landing on a key packet at or before the target by the seek's own order
// (its dts where known, else its pts) is taken as it is: MP4, Matroska and
// most other demuxers land on one. A landing on any other packet (MPEG-TS,
// MPEG-PS) has passed the key frame at or before the target, or missed it:
// the grab steps back, widening the step, until it has read the last key
// packet shown (by its pts) at or before the target, as MP4 and Matroska
// seeks choose it, then seeks to that packet; before the first key frame it
// takes the first. A stream whose demuxer flags no key packets
// is read from the landing, as the seek left it. Packets of other streams
// are dropped. Memory refused to FFmpeg on the way is memory_refused().
Result<bool> read_from_key_packet(StreamReader& reader, std::int64_t target, AVPacket& packet);

}  // namespace morvel
