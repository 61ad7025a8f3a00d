#include "png/file.hpp"

#include <utility>

#include "platform/write_file.hpp"

namespace morvel {

Error image_error(std::string message) {
    return Error{ImageError{OsError::custom(ErrorKind::Other, std::move(message))}};
}

Status refuse_zero_size(std::uint32_t width, std::uint32_t height) {
    if (width == 0) return fail(image_error("Zero width not allowed"));
    if (height == 0) return fail(image_error("Zero height not allowed"));
    return {};
}

namespace {

// A failed write shows up as the display text of its operating-system error.
Error write_error(int code) {
    if (code == 0) return image_error("failed to write whole buffer");
    return image_error(system_message(code) + " (os error " + std::to_string(code) + ")");
}

}  // namespace

Status write_png_file(const std::string& path, std::span<const std::uint8_t> png,
                      std::uint32_t width, std::uint32_t height) {
    Result<OutputFile> file = OutputFile::create(path);
    // Opening fails with an operating-system error, which the image error wraps.
    if (!file) return fail(Error{ImageError{std::get<OsError>(std::move(file.error().cause))}});
    if (auto sized = refuse_zero_size(width, height); !sized) return sized;
    if (auto written = file->write_all(png.data(), png.size()); !written) {
        return fail(write_error(written.error()));
    }
    return {};
}

}  // namespace morvel
