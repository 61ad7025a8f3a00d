#include "preview/preview.hpp"

#include <span>
#include <utility>

#include "ffmpeg/owners.hpp"
#include "png/encoder.hpp"
#include "preview/convert.hpp"
#include "preview/save.hpp"
#include "preview/screenshots.hpp"
#include "preview/seek_decode.hpp"

namespace morvel {

namespace {

// One PNG image per capture time: none where no frame was had. Each frame
// is converted into the one canvas and encoded at once, so a run holds
// compressed screenshots, not raw pictures.
Status capture(VideoDecoder& decoder, const std::vector<double>& times, Screenshots& screenshots) {
    if (Status reserved = screenshots.reserve(times.size()); !reserved) return reserved;
    RgbaCanvas canvas;
    PngEncoder encoder;
    for (const double time : times) {
        Result<ffmpeg::FramePtr> frame = grab_frame_at_time(decoder, time);
        if (!frame) return fail(std::move(frame.error()));
        if (!*frame) {
            screenshots.add_none();
            continue;
        }
        const Status converted = frame_to_rgba(**frame, decoder.width, decoder.height, canvas);
        frame->reset();
        if (!converted) return fail(converted.error());
        // The files use the open-time size, handed on bit for bit.
        const Result<std::span<const std::uint8_t>> png =
            encoder.encode(canvas.picture(), static_cast<std::uint32_t>(decoder.width),
                           static_cast<std::uint32_t>(decoder.height));
        if (!png) return fail(png.error());
        if (Status held = screenshots.add(*png); !held) return held;
    }
    return {};
}

}  // namespace

Result<std::vector<double>> capture_times(std::uint64_t count, double duration) {
    std::vector<double> times;
    if (Status reserved = reserve_exactly(times, count); !reserved) return fail(reserved.error());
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
    Screenshots screenshots;
    if (Status captured = capture(*decoder, *times, screenshots); !captured) return captured;
    if (screenshots.all().empty()) return {};
    return save_png(output, screenshots.all(), static_cast<std::uint32_t>(decoder->width),
                    static_cast<std::uint32_t>(decoder->height));
}

}  // namespace morvel
