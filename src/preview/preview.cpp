#include "preview/preview.hpp"

#include <new>
#include <utility>

#include "ffmpeg/owners.hpp"
#include "preview/convert.hpp"
#include "png/encoder.hpp"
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

// One encoded PNG image per capture time: empty where no frame was had. Each
// frame is converted into the one canvas and encoded at once, so a run holds
// compressed screenshots, not raw pictures.
Result<std::vector<EncodedPng>> capture(VideoDecoder& decoder, const std::vector<double>& times) {
    std::vector<EncodedPng> screenshots;
    if (Status reserved = reserve_exactly(screenshots, times.size()); !reserved) {
        return fail(std::move(reserved.error()));
    }
    RgbaCanvas canvas;
    PngEncoder encoder;
    for (const double time : times) {
        Result<ffmpeg::FramePtr> frame = grab_frame_at_time(decoder, time);
        if (!frame) return fail(std::move(frame.error()));
        if (!*frame) {
            screenshots.emplace_back();
            continue;
        }
        const Status converted = frame_to_rgba(**frame, decoder.width, decoder.height, canvas);
        frame->reset();
        if (!converted) return fail(converted.error());
        // The files use the open-time size, handed on bit for bit.
        Result<EncodedPng> png =
            encoder.encode(canvas.picture.bytes(), static_cast<std::uint32_t>(decoder.width),
                           static_cast<std::uint32_t>(decoder.height));
        if (!png) return fail(std::move(png.error()));
        screenshots.push_back(std::move(*png));
    }
    return screenshots;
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
    const Result<std::vector<EncodedPng>> screenshots = capture(*decoder, *times);
    if (!screenshots) return fail(screenshots.error());
    if (screenshots->empty()) return {};
    return save_png(output, *screenshots, static_cast<std::uint32_t>(decoder->width),
                    static_cast<std::uint32_t>(decoder->height));
}

}  // namespace morvel
