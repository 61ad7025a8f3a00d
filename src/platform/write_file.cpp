#include "platform/write_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/c_path.hpp"

namespace morvel {

namespace {

// Closes the descriptor when the write is over, whichever way it ended.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() { close(fd_); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

Result<int> open_for_writing(const std::string& path) {
    const Result<std::string> c_path = to_c_path(path);
    if (!c_path) return fail(Error::os(nul_in_file_name()));
    for (;;) {
        const int fd = open(c_path->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd >= 0) return fd;
        if (errno != EINTR) return fail(Error::from_errno(errno));
    }
}

}  // namespace

Status write_file(const std::string& path, std::string_view content) {
    const Result<int> fd = open_for_writing(path);
    if (!fd) return fail(fd.error());
    const FileDescriptor file(*fd);
    const auto written = write_fully(file.get(), content.data(), content.size());
    if (written) return {};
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
        if (written == 0) return std::unexpected(0);
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return {};
}

}  // namespace morvel
