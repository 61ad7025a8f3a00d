/*
 * Checks a path text for NUL bytes before it reaches a C call, and supplies the error a
 * file-system call reports for such a path.
 */
#include "platform/c_path.hpp"

namespace morvel {

Result<std::string> to_c_path(std::string_view path) {
    if (const auto nul = path.find('\0'); nul != std::string_view::npos) {
        return fail(Error{NulError{nul, std::string(path)}});
    }
    return std::string(path);
}

OsError nul_in_file_name() {
    return OsError::simple(ErrorKind::InvalidInput, "file name contained an unexpected NUL byte");
}

}  // namespace morvel
