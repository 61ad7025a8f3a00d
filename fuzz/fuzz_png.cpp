// The PNG encoder on arbitrary sizes and pixels: every image decodes (with
// libpng) to exactly the pixels given, and a zero size is refused.
#include <fuzzer/FuzzedDataProvider.h>
#include <png.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "platform/error.hpp"
#include "png/encoder.hpp"
#include "support/check.hpp"

namespace {

using morvel::fuzz::require;

// Random bytes, or a short pattern repeated, so that both the stored and
// the compressed forms of the image data come up.
std::vector<std::uint8_t> pixels(FuzzedDataProvider& input, std::size_t size) {
    const bool repeat = input.ConsumeBool();
    std::vector<std::uint8_t> bytes = input.ConsumeBytes<std::uint8_t>(repeat ? 16 : size);
    if (bytes.empty()) bytes.push_back(0);
    const std::size_t pattern = bytes.size();
    bytes.resize(size);
    for (std::size_t i = pattern; i < size; ++i) bytes[i] = bytes[i % pattern];
    return bytes;
}

std::vector<std::uint8_t> decode(std::span<const std::uint8_t> file, std::uint32_t width,
                                 std::uint32_t height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    require(png_image_begin_read_from_memory(&image, file.data(), file.size()) != 0,
            "libpng reads the header");
    require(image.width == width && image.height == height, "the size is kept");
    require(image.format == PNG_FORMAT_RGBA, "the file is 8-bit RGBA");
    std::vector<std::uint8_t> decoded(PNG_IMAGE_SIZE(image));
    require(png_image_finish_read(&image, nullptr, decoded.data(), 0, nullptr) != 0,
            "libpng decodes the image data");
    return decoded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // One encoder for all inputs: its working memory carries over, as it
    // does from frame to frame.
    static morvel::PngEncoder encoder;

    FuzzedDataProvider input(data, size);
    const auto width = input.ConsumeIntegralInRange<std::uint32_t>(0, 300);
    const auto height = input.ConsumeIntegralInRange<std::uint32_t>(0, 40);
    const auto extra = input.ConsumeIntegralInRange<std::size_t>(0, 8);
    const std::size_t image_size = std::size_t{width} * 4 * height;
    // Bytes past the image belong to the caller and must not show up.
    const std::vector<std::uint8_t> rgba = pixels(input, image_size + extra);

    const auto png = encoder.encode(rgba, width, height);
    if (width == 0 || height == 0) {
        require(!png, "a zero size is refused");
        return 0;
    }
    require(png.has_value(), "the image is encoded");
    const std::vector<std::uint8_t> decoded = decode(*png, width, height);
    require(decoded.size() == image_size &&
                std::memcmp(decoded.data(), rgba.data(), image_size) == 0,
            "the file holds exactly the pixels given");
    return 0;
}
