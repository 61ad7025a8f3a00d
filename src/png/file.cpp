#include "png/file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/c_path.hpp"
#include "platform/write_file.hpp"

namespace morvel {

Error image_error(std::string message) {
    return Error{ImageError{OsError::custom(ErrorKind::Other, std::move(message))}};
}

namespace {

// A failed write shows up as the display text of its operating-system error.
Error write_error(int code) {
    return image_error(system_message(code) + " (os error " + std::to_string(code) + ")");
}

}  // namespace

Result<PngFile> PngFile::create(const std::string& path) {
    if (path.find('\0') != std::string::npos) return fail(Error{ImageError{nul_in_file_name()}});
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return fail(Error{ImageError{OsError::from_errno(errno)}});
    return PngFile(fd);
}

PngFile::PngFile(PngFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)), used_(other.used_) {
    std::memcpy(buffer_.data(), other.buffer_.data(), used_);
}

PngFile::~PngFile() {
    if (fd_ >= 0) close(fd_);
}

Status PngFile::write(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return {};  // an empty span may have no data pointer
    if (bytes.size() > buffer_.size() - used_) {
        if (auto flushed = flush(); !flushed) return flushed;
    }
    // What cannot fit into an empty buffer gains nothing from a copy.
    if (bytes.size() >= buffer_.size()) return write_through(bytes);
    std::memcpy(buffer_.data() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
    return {};
}

Status PngFile::flush() {
    const std::size_t pending = std::exchange(used_, 0);
    return write_through({buffer_.data(), pending});
}

Status PngFile::write_through(std::span<const std::uint8_t> bytes) {
    const auto written = write_fully(fd_, bytes.data(), bytes.size());
    if (written) return {};
    if (written.error() == 0) return fail(image_error("failed to write whole buffer"));
    return fail(write_error(written.error()));
}

}  // namespace morvel
