/*
 * Creates the output directory, then writes each non-empty screenshot to its own PNG file named
 * after its index, stopping at the first failure.
 */
#include "preview/save.hpp"

#include "platform/create_dirs.hpp"
#include "png/file.hpp"

namespace morvel {

Status save_png(const std::string& output,
                std::span<const std::span<const std::uint8_t>> screenshots, std::uint32_t width,
                std::uint32_t height) {
    if (auto made = create_dirs(output); !made) return made;
    std::uint64_t required = 0;
    // width × 4 always fits 64 bits for a 32-bit width, so only the product with height can
    // overflow.
    const bool overflows = __builtin_mul_overflow(std::uint64_t{width} * 4, height, &required);
    // An empty output text means the working directory, where info.json goes too.
    const std::string prefix = output.empty() ? "frame_" : output + "/frame_";
    for (std::size_t i = 0; i < screenshots.size(); ++i) {
        const std::span<const std::uint8_t> screenshot = screenshots[i];
        // A capture without a frame writes no file, and the later files still keep their capture
        // index.
        if (screenshot.empty()) continue;
        if (overflows) return fail_own("Failed to create ImageBuffer");
        const std::string path = prefix + std::to_string(i) + ".png";
        if (auto written = write_png_file(path, screenshot, width, height); !written) {
            return written;
        }
    }
    return {};
}

}  // namespace morvel
