#include "ffmpeg/read_once.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>

#include "ffmpeg/libav.hpp"

namespace morvel::ffmpeg {

namespace {

// Opened without waiting (for a carrier, say) and without becoming the
// controlling terminal. A device that cannot be opened here is left to
// FFmpeg's own open, as before.
bool device_seeks(const char* path) {
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return true;
    const bool seeks = lseek(fd, 0, SEEK_CUR) >= 0;
    close(fd);
    return seeks;
}

}  // namespace

bool readable_only_once(const char* url) {
    // FFmpeg's own choice of protocol, so that a name is judged as FFmpeg
    // will read it; null when no protocol takes it (FFmpeg then refuses it).
    const char* protocol = avio_find_protocol_name(url);
    if (protocol == nullptr) return false;
    if (std::string_view(protocol) == "pipe") return true;
    if (std::string_view(protocol) != "file") return false;
    std::string_view path = url;
    // The file protocol drops its scheme, as FFmpeg does.
    if (path.starts_with("file:")) path.remove_prefix(5);
    struct stat status {};
    if (stat(path.data(), &status) != 0) return false;
    if (S_ISFIFO(status.st_mode)) return true;
    return S_ISCHR(status.st_mode) && !device_seeks(path.data());
}

}  // namespace morvel::ffmpeg
