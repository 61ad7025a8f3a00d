// Seeks and reads of one stream that remember memory refused on the way.
#pragma once

#include <cstdint>

#include "ffmpeg/libav.hpp"

namespace morvel {

// Once memory has been refused, every later seek and read fails at once, so
// that the caller unwinds as at the end of the input and then reports the
// refusal (refused()).
class StreamReader {
public:
    StreamReader(AVFormatContext& format, int stream_index)
        : format_(format), stream_index_(stream_index) {}

    // A backward seek of the stream to `target`; false when it fails.
    bool seek_backward(std::int64_t target);

    // The next packet of the stream, dropping the others; false at the end of
    // input or on a read error, which are not told apart.
    bool read(AVPacket& packet);

    bool refused() const { return refused_; }
    const AVStream& stream() const { return *format_.streams[stream_index_]; }

private:
    AVFormatContext& format_;
    int stream_index_;
    bool refused_ = false;
};

}  // namespace morvel
