/*
 * Creates or truncates a file and writes bytes to it, repeating interrupted system calls.
 * OutputFile owns the descriptor, and write_file chains create, one write_fully pass and the close
 * when the file goes out of scope.
 */
#include "platform/write_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/c_path.hpp"

namespace morvel {

Result<OutputFile> OutputFile::create(const std::string& path) {
    const Result<std::string> c_path = to_c_path(path);
    // Any failure of to_c_path is reported as the NUL-in-name error, whatever its own error was.
    if (!c_path) return fail(Error::os(nul_in_file_name()));
    for (;;) {
        const int fd = open(c_path->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd >= 0) return OutputFile(fd);
        // errno is read straight after open, before any other call can change it.
        if (errno != EINTR) return fail(Error::from_errno(errno));
    }
}

// The moved-from object keeps -1, so its destructor closes nothing.
OutputFile::OutputFile(OutputFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

OutputFile::~OutputFile() {
    if (fd_ >= 0) close(fd_);
}

std::expected<void, int> OutputFile::write_all(const void* data, std::size_t size) const {
    return write_fully(fd_, data, size);
}

Status write_file(const std::string& path, std::string_view content) {
    const Result<OutputFile> file = OutputFile::create(path);
    if (!file) return fail(file.error());
    const auto written = file->write_all(content.data(), content.size());
    if (written) return {};
    // Error 0 is write_fully's signal that a call accepted no bytes.
    if (written.error() == 0) {
        return fail(
            Error::os(OsError::simple(ErrorKind::WriteZero, "failed to write whole buffer")));
    }
    return fail(Error::from_errno(written.error()));
}

std::expected<void, int> write_fully(int fd, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(errno);
        }
        // Without this check, a write that keeps accepting nothing would make the loop spin
        // forever.
        if (written == 0) return std::unexpected(0);
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return {};
}

}  // namespace morvel
