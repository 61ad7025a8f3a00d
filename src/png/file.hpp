// The output side of the PNG writer: one file written through one
// 8,192-byte buffer, every failure an image-encoding error.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/error.hpp"

namespace morvel {

class PngFile {
public:
    // Opens `path` write-only, created (mode 0666 less the umask) or cut to
    // length 0, close-on-exec.
    static Result<PngFile> create(const std::string& path);

    PngFile(PngFile&& other) noexcept;
    PngFile& operator=(PngFile&&) = delete;
    ~PngFile();  // closes; a failing close is ignored

    Status write(std::span<const std::uint8_t> bytes);
    Status flush();

private:
    explicit PngFile(int fd) : fd_(fd) {}
    Status write_through(std::span<const std::uint8_t> bytes);

    int fd_ = -1;
    std::size_t used_ = 0;
    std::array<std::uint8_t, 8192> buffer_;
};

// The image-encoding error for one of the encoder's own messages.
Error image_error(std::string message);

}  // namespace morvel
