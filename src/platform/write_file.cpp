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
    if (!c_path) {
        return fail(Error::os(OsError::simple(ErrorKind::InvalidInput,
                                              "file name contained an unexpected NUL byte")));
    }
    for (;;) {
        const int fd = open(c_path->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd >= 0) return fd;
        if (errno != EINTR) return fail(Error::from_errno(errno));
    }
}

Status write_all(int fd, std::string_view content) {
    while (!content.empty()) {
        const ssize_t written = write(fd, content.data(), content.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return fail(Error::from_errno(errno));
        }
        if (written == 0) {
            return fail(
                Error::os(OsError::simple(ErrorKind::WriteZero, "failed to write whole buffer")));
        }
        content.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

}  // namespace

Status write_file(const std::string& path, std::string_view content) {
    const Result<int> fd = open_for_writing(path);
    if (!fd) return fail(fd.error());
    const FileDescriptor file(*fd);
    return write_all(file.get(), content);
}

}  // namespace morvel
