// Writing a whole file in place: no temporary file, no rename, no sync.
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include "platform/error.hpp"

namespace morvel {

// A file opened for writing in place: created (mode 0666 before the umask)
// or cut to length 0, close-on-exec, interrupted opens repeated. Closed when
// dropped; an error from closing is ignored.
class OutputFile {
public:
    // A path holding a NUL byte fails with nul_in_file_name(), a failed open
    // with its operating-system error.
    static Result<OutputFile> create(const std::string& path);

    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&&) = delete;
    ~OutputFile();

    // write_fully() on this file.
    [[nodiscard]] std::expected<void, int> write_all(const void* data, std::size_t size) const;

private:
    explicit OutputFile(int fd) : fd_(fd) {}
    int fd_;
};

// Creates or truncates `path` (mode 0666 before the umask) and writes all of
// `content` with as few write calls as the system allows. Interrupted calls
// are repeated; a call that accepts nothing fails with WriteZero. The file
// is closed on every path; an error from closing is ignored.
Status write_file(const std::string& path, std::string_view content);

// Offers the whole unwritten remainder of `size` bytes to one write call at a
// time until nothing is left, repeating interrupted calls and continuing
// partial ones. Fails with the error number of a failed call, or with 0 when
// a call accepts no bytes; each caller words that its own way.
[[nodiscard]] std::expected<void, int> write_fully(int fd, const void* data, std::size_t size);

}  // namespace morvel
