#include "preview/save.hpp"

#include "platform/create_dirs.hpp"
#include "png/writer.hpp"

namespace morvel {

Status save_png(const std::string& output, std::span<const PixelBuffer> buffers,
                std::uint32_t width, std::uint32_t height) {
    if (auto made = create_dirs(output); !made) return made;
    std::uint64_t required = 0;
    const bool overflows = __builtin_mul_overflow(std::uint64_t{width} * 4, height, &required);
    // An empty output text means the working directory, where info.json goes too.
    const std::string prefix = output.empty() ? "frame_" : output + "/frame_";
    PngWriter writer;
    for (std::size_t i = 0; i < buffers.size(); ++i) {
        const PixelBuffer& buffer = buffers[i];
        if (buffer.empty()) continue;
        if (overflows || buffer.size() < required) return fail_own("Failed to create ImageBuffer");
        const std::string path = prefix + std::to_string(i) + ".png";
        if (auto written = writer.write(path, buffer.bytes().first(required), width, height);
            !written) {
            return written;
        }
    }
    return {};
}

}  // namespace morvel
