#include "ffmpeg/input.hpp"

#include "ffmpeg/libav.hpp"
#include "ffmpeg/memory.hpp"
#include "ffmpeg/read_once.hpp"
#include "platform/c_path.hpp"

namespace morvel::ffmpeg {

Result<FormatContextPtr> open_input(const std::string& path, std::string_view open_failure) {
    const Result<std::string> c_path = to_c_path(path);
    if (!c_path) return fail(c_path.error());
    if (readable_only_once(c_path->c_str())) {
        return fail_own("Input can be read only once: " + path);
    }

    // Watched across the open and the probe alike: a refusal in either can
    // leave the header's tags or a stream's parameters unread.
    watch_for_refused_memory();
    AVFormatContext* opened = nullptr;
    if (const int result = avformat_open_input(&opened, c_path->c_str(), nullptr, nullptr);
        result != 0) {
        // FFmpeg has freed the context it allocated.
        if (out_of_memory(result)) return fail(memory_refused());
        return fail_own(std::string(open_failure) + path);
    }
    FormatContextPtr context{opened};
    const int probed = avformat_find_stream_info(context.get(), nullptr);
    if (out_of_memory(probed)) return fail(memory_refused());
    if (probed < 0) return fail_own("Failed to retrieve stream info");
    return context;
}

double duration_seconds(const AVFormatContext& context) {
    if (context.duration <= 0) return 0.0;
    return static_cast<double>(context.duration) / 1000000.0;
}

}  // namespace morvel::ffmpeg
