// The media path on mutated small files: opening, grabbing at the capture
// times, conversion to RGBA and probing for the report. Nothing may crash,
// leak or hang, and the report of whatever was probed parses as JSON.
#include <cstddef>
#include <cstdint>

#include "ffmpeg/libav.hpp"
#include "preview/convert.hpp"
#include "preview/seek_decode.hpp"
#include "support/check.hpp"
#include "support/json_reader.hpp"
#include "support/scratch_file.hpp"
#include "video_info/extractor.hpp"
#include "video_info/models.hpp"

namespace {

using morvel::fuzz::require;

// As FFmpeg's own decoder fuzzers cap pictures: a tiny input may declare a
// huge size, and converting that would only measure memory bandwidth.
constexpr long max_pixels = 1 << 20;

void capture(const std::string& path) {
    auto decoder = morvel::open_video(path);
    if (!decoder) return;
    const double duration = decoder->duration_seconds;
    // One canvas for all times, as the job reuses it.
    morvel::RgbaCanvas canvas;
    // The times of a three-shot schedule, then one past the end.
    for (const double seconds : {duration / 4, duration / 2, duration * 3 / 4, duration + 1}) {
        auto frame = morvel::grab_frame_at_time(*decoder, seconds);
        if (!frame || !*frame) continue;
        if (long{decoder->width} * decoder->height > max_pixels) continue;
        if (morvel::frame_to_rgba(**frame, decoder->width, decoder->height, canvas)) {
            require(canvas.picture().size() == std::size_t(decoder->width) * decoder->height * 4,
                    "a converted picture has the open-time size");
        }
    }
}

void report(const std::string& path) {
    const auto info = morvel::extract_video_info(path);
    if (!info) return;
    require(morvel::fuzz::parse_json(morvel::report_text(*info)).has_value(),
            "the report of any probed input parses as JSON");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    av_log_set_level(AV_LOG_PANIC);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static morvel::fuzz::ScratchFile file;
    file.assign({data, size});
    capture(file.path());
    report(file.path());
    return 0;
}
