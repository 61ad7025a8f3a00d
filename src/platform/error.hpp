// Error values: every fallible operation returns one of these, passed up
// unchanged to the process entry, which prints describe() as the last word.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace morvel {

// Kinds of operating-system errors, named as the final report prints them.
enum class ErrorKind : std::uint8_t {
    NotFound,
    PermissionDenied,
    ConnectionRefused,
    ConnectionReset,
    HostUnreachable,
    NetworkUnreachable,
    ConnectionAborted,
    NotConnected,
    AddrInUse,
    AddrNotAvailable,
    NetworkDown,
    BrokenPipe,
    AlreadyExists,
    WouldBlock,
    NotADirectory,
    IsADirectory,
    DirectoryNotEmpty,
    ReadOnlyFilesystem,
    FilesystemLoop,
    StaleNetworkFileHandle,
    InvalidInput,
    TimedOut,
    WriteZero,
    StorageFull,
    NotSeekable,
    QuotaExceeded,
    FileTooLarge,
    ResourceBusy,
    ExecutableFileBusy,
    Deadlock,
    CrossesDevices,
    TooManyLinks,
    InvalidFilename,
    ArgumentListTooLong,
    Interrupted,
    Unsupported,
    OutOfMemory,
    InProgress,
    Other,
    Uncategorized,
};

// An operating-system level error in one of its three printed forms.
struct OsError {
    enum class Form : std::uint8_t {
        Os,      // an error number from a system call
        Simple,  // a fixed text raised by the platform itself
        Custom,  // wraps the text of another error
    };
    Form form = Form::Os;
    int code = 0;  // Form::Os only
    ErrorKind kind = ErrorKind::Uncategorized;
    std::string text;  // Simple: the message; Custom: the wrapped text

    static OsError from_errno(int code);
    static OsError simple(ErrorKind kind, std::string message);
    static OsError custom(ErrorKind kind, std::string text);
};

// One of the program's own messages.
struct OwnMessage {
    std::string text;
};

// A failure of the PNG writer; always wraps an operating-system error.
struct ImageError {
    OsError io;
};

// A path text that holds a NUL byte.
struct NulError {
    std::size_t index = 0;
    std::string bytes;
};

struct Error {
    std::variant<OwnMessage, OsError, ImageError, NulError> cause;

    static Error own(std::string text) { return Error{OwnMessage{std::move(text)}}; }
    static Error os(OsError error) { return Error{std::move(error)}; }
    static Error from_errno(int code) { return Error{OsError::from_errno(code)}; }
};

// A dropped error is a bug, so the result types say so to the compiler. An
// alias cannot carry [[nodiscard]]; a class that is the std::expected in all
// but name can, and the build makes its warning an error.
template <class T>
class [[nodiscard]] Result : public std::expected<T, Error> {
public:
    using std::expected<T, Error>::expected;
};
using Status = Result<void>;

[[nodiscard]] inline std::unexpected<Error> fail(Error error) {
    return std::unexpected(std::move(error));
}
[[nodiscard]] inline std::unexpected<Error> fail_own(std::string text) {
    return std::unexpected(Error::own(std::move(text)));
}

// The own message for memory that the system refused. Short enough for the
// string's own inline storage, so making it needs no memory either.
Error memory_refused();

// The whole report line for memory_refused(), as a constant: the last
// resort for memory refused where no error value can be made, which must
// itself need no memory.
std::string_view memory_refused_line();

// The kind an error number maps to on Linux x86-64.
ErrorKind kind_from_errno(int code);
// The kind's name as printed, e.g. "NotFound".
const char* kind_name(ErrorKind kind);

// The system library's message for an error number (XSI strerror_r into a
// 128-byte buffer; the program never sets a locale, so the POSIX one), with
// ill-formed UTF-8 read as U+FFFD.
std::string system_message(int code);

// The description the final report prints after "Error: ".
std::string describe(const Error& error);
std::string describe(const OsError& error);

}  // namespace morvel
