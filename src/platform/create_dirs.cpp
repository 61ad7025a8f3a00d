/*
 * Creates a directory by trying mkdir on the whole path first. Only when that reports ENOENT (a
 * missing parent) does it recurse on the parent path and then try again. Any other error is
 * forgiven whenever the path turns out to name a directory after all.
 */
#include "platform/create_dirs.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <optional>

#include "platform/c_path.hpp"

namespace morvel {

namespace {

bool names_directory(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The path without its last component; nothing for the root itself.
// Repeated and trailing separators count as one.
std::optional<std::string> parent_of(const std::string& path) {
    // For "a//b/" the last non-slash is 'b' at 3, the slash before it is at 2, and trimming
    // slashes back from there leaves "a"; "/a" gives "/", a bare name gives "", and "///" gives
    // nothing.
    std::size_t end = path.find_last_not_of('/');
    if (end == std::string::npos) return std::nullopt;
    const std::size_t slash = path.rfind('/', end);
    if (slash == std::string::npos) return std::string();
    end = path.find_last_not_of('/', slash);
    if (end == std::string::npos) return std::string("/");
    return path.substr(0, end + 1);
}

// 0 on success, otherwise the error number.
int make_directory(const std::string& path) { return mkdir(path.c_str(), 0777) == 0 ? 0 : errno; }

Status accept_existing(const std::string& path, int code) {
    // A non-zero code such as EEXIST still counts as success when stat shows the path is now a
    // directory.
    if (code == 0 || names_directory(path)) return {};
    return fail(Error::from_errno(code));
}

}  // namespace

Status create_dirs(const std::string& path) {
    if (path.empty()) return {};
    if (path.find('\0') != std::string::npos) {
        return fail(Error::os(nul_in_file_name()));
    }
    const int code = make_directory(path);
    if (code != ENOENT) return accept_existing(path, code);
    const auto parent = parent_of(path);
    // Only a path made up entirely of slashes has no parent here, so the climb has nowhere left to
    // go.
    if (!parent) {
        return fail(
            Error::os(OsError::simple(ErrorKind::Uncategorized, "failed to create whole tree")));
    }
    if (auto made = create_dirs(*parent); !made) return made;
    // The parent now exists, so this second mkdir is the one that decides the result.
    return accept_existing(path, make_directory(path));
}

}  // namespace morvel
