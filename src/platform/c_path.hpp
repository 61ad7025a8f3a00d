// Path texts handed to C interfaces must be NUL-terminated and free of NULs.
#pragma once

#include <string>
#include <string_view>

#include "platform/error.hpp"

namespace morvel {

// A NUL-terminated copy of `path`, or a NulError naming the first NUL byte.
Result<std::string> to_c_path(std::string_view path);

// The error a file-system call gives for a path text holding a NUL byte,
// which it cannot pass on.
OsError nul_in_file_name();

}  // namespace morvel
