// Writing a whole file in place: no temporary file, no rename, no sync.
#pragma once

#include <string>
#include <string_view>

#include "platform/error.hpp"

namespace morvel {

// Creates or truncates `path` (mode 0666 before the umask) and writes all of
// `content` with as few write calls as the system allows. Interrupted calls
// are repeated; a call that accepts nothing fails with WriteZero. The file
// is closed on every path; an error from closing is ignored.
Status write_file(const std::string& path, std::string_view content);

}  // namespace morvel
