#include "preview/preview.hpp"

#include <new>
#include <utility>

#include "ffmpeg/owners.hpp"
#include "preview/convert.hpp"
#include "preview/pixel_buffer.hpp"
#include "preview/save.hpp"
#include "preview/seek_decode.hpp"

namespace morvel {

namespace {

constexpr const char* too_many_screenshots = "Too many screenshots requested";

// Both lists are reserved once at their final size; a count too large for
// memory is refused here instead of ending the process.
template <class T>
Status reserve_exactly(std::vector<T>& list, std::uint64_t count) {
    if (count > list.max_size()) return fail_own(too_many_screenshots);
    try {
        list.reserve(count);
    } catch (const std::bad_alloc&) {
        return fail_own(too_many_screenshots);
    }
    return {};
}

// One pixel buffer per capture time: empty where no frame was had.
Result<std::vector<PixelBuffer>> capture(VideoDecoder& decoder, const std::vector<double>& times) {
    std::vector<PixelBuffer> buffers;
    if (Status reserved = reserve_exactly(buffers, times.size()); !reserved) {
        return fail(std::move(reserved.error()));
    }
    for (const double time : times) {
        Result<ffmpeg::FramePtr> frame = grab_frame_at_time(decoder, time);
        if (!frame) return fail(std::move(frame.error()));
        if (!*frame) {
            buffers.emplace_back();
            continue;
        }
        Result<PixelBuffer> buffer = frame_to_rgba(**frame, decoder.width, decoder.height);
        frame->reset();
        if (!buffer) return fail(std::move(buffer.error()));
        buffers.push_back(std::move(*buffer));
    }
    return buffers;
}

}  // namespace

Result<std::vector<double>> capture_times(std::uint64_t count, double duration) {
    std::vector<double> times;
    if (Status reserved = reserve_exactly(times, count); !reserved) {
        return fail(std::move(reserved.error()));
    }
    const double intervals = static_cast<double>(count + 1);
    for (std::uint64_t i = 0; i < count; ++i) {
        // The quotient first, then the duration, so equal counts give equal times.
        times.push_back(static_cast<double>(i + 1) / intervals * duration);
    }
    return times;
}

Status generate_previews(const std::string& video, const std::string& output, std::uint64_t count) {
    Result<VideoDecoder> decoder = open_video(video);
    if (!decoder) return fail(std::move(decoder.error()));
    if (decoder->duration_seconds <= 0.0) return {};

    const Result<std::vector<double>> times = capture_times(count, decoder->duration_seconds);
    if (!times) return fail(times.error());
    const Result<std::vector<PixelBuffer>> buffers = capture(*decoder, *times);
    if (!buffers) return fail(buffers.error());
    if (buffers->empty()) return {};
    // The files use the open-time size, handed on bit for bit.
    return save_png(output, *buffers, static_cast<std::uint32_t>(decoder->width),
                    static_cast<std::uint32_t>(decoder->height));
}

}  // namespace morvel
