/*
 * Builds and prints error values. It maps Linux error numbers to kinds and fetches the system
 * library's text for a number. It formats each Error alternative in the shape the final report
 * prints. describe(Error) dispatches on the variant through Describer. An operating-system error,
 * whether bare or wrapped in an ImageError, goes through describe(OsError). That function reads
 * the stored form to choose among the three layouts and looks up system text only for the Os form.
 */
#include "platform/error.hpp"

#include <cerrno>
#include <cstring>
#include <string_view>

#include "text/quote.hpp"
#include "text/utf8.hpp"

// g++ always defines _GNU_SOURCE, which hides the XSI strerror_r behind
// glibc's GNU one; the XSI form stays reachable under this name.
extern "C" int __xpg_strerror_r(int code, char* buffer, std::size_t size) noexcept;

namespace morvel {

// Only the number and its kind are stored; the message text is fetched by describe() each time it
// runs, so text is never cached in the value.
OsError OsError::from_errno(int code) {
    return OsError{Form::Os, code, kind_from_errno(code), {}};
}

// Simple and Custom errors carry code 0; describe() never reads the code for these forms.
OsError OsError::simple(ErrorKind kind, std::string message) {
    return OsError{Form::Simple, 0, kind, std::move(message)};
}

OsError OsError::custom(ErrorKind kind, std::string text) {
    return OsError{Form::Custom, 0, kind, std::move(text)};
}

Error memory_refused() { return Error::own("Out of memory"); }

// Hand-written so that printing it allocates nothing; keep its text in step with what describe()
// gives for memory_refused(), so both paths print the same report.
std::string_view memory_refused_line() { return "Error: \"Out of memory\"\n"; }

ErrorKind kind_from_errno(int code) {
    // Several numbers can share a kind: EPERM and EACCES both become PermissionDenied. Every
    // number not listed becomes Uncategorized, and this mapping never yields WriteZero or Other.
    switch (code) {
        case EPERM: case EACCES: return ErrorKind::PermissionDenied;
        case ENOENT: return ErrorKind::NotFound;
        case EINTR: return ErrorKind::Interrupted;
        case E2BIG: return ErrorKind::ArgumentListTooLong;
        case EAGAIN: return ErrorKind::WouldBlock;
        case ENOMEM: return ErrorKind::OutOfMemory;
        case EBUSY: return ErrorKind::ResourceBusy;
        case EEXIST: return ErrorKind::AlreadyExists;
        case EXDEV: return ErrorKind::CrossesDevices;
        case ENOTDIR: return ErrorKind::NotADirectory;
        case EISDIR: return ErrorKind::IsADirectory;
        case EINVAL: return ErrorKind::InvalidInput;
        case ETXTBSY: return ErrorKind::ExecutableFileBusy;
        case EFBIG: return ErrorKind::FileTooLarge;
        case ENOSPC: return ErrorKind::StorageFull;
        case ESPIPE: return ErrorKind::NotSeekable;
        case EROFS: return ErrorKind::ReadOnlyFilesystem;
        case EMLINK: return ErrorKind::TooManyLinks;
        case EPIPE: return ErrorKind::BrokenPipe;
        case EDEADLK: return ErrorKind::Deadlock;
        case ENAMETOOLONG: return ErrorKind::InvalidFilename;
        case ENOSYS: return ErrorKind::Unsupported;
        case ENOTEMPTY: return ErrorKind::DirectoryNotEmpty;
        case ELOOP: return ErrorKind::FilesystemLoop;
        case EADDRINUSE: return ErrorKind::AddrInUse;
        case EADDRNOTAVAIL: return ErrorKind::AddrNotAvailable;
        case ENETDOWN: return ErrorKind::NetworkDown;
        case ENETUNREACH: return ErrorKind::NetworkUnreachable;
        case ECONNABORTED: return ErrorKind::ConnectionAborted;
        case ECONNRESET: return ErrorKind::ConnectionReset;
        case ENOTCONN: return ErrorKind::NotConnected;
        case ETIMEDOUT: return ErrorKind::TimedOut;
        case ECONNREFUSED: return ErrorKind::ConnectionRefused;
        case EHOSTUNREACH: return ErrorKind::HostUnreachable;
        case EINPROGRESS: return ErrorKind::InProgress;
        case ESTALE: return ErrorKind::StaleNetworkFileHandle;
        case EDQUOT: return ErrorKind::QuotaExceeded;
        default: return ErrorKind::Uncategorized;
    }
}

const char* kind_name(ErrorKind kind) {
    // Every enumerator has a case, so the fallback return below is reached only for a value cast
    // from outside the enumeration.
    switch (kind) {
        case ErrorKind::NotFound: return "NotFound";
        case ErrorKind::PermissionDenied: return "PermissionDenied";
        case ErrorKind::ConnectionRefused: return "ConnectionRefused";
        case ErrorKind::ConnectionReset: return "ConnectionReset";
        case ErrorKind::HostUnreachable: return "HostUnreachable";
        case ErrorKind::NetworkUnreachable: return "NetworkUnreachable";
        case ErrorKind::ConnectionAborted: return "ConnectionAborted";
        case ErrorKind::NotConnected: return "NotConnected";
        case ErrorKind::AddrInUse: return "AddrInUse";
        case ErrorKind::AddrNotAvailable: return "AddrNotAvailable";
        case ErrorKind::NetworkDown: return "NetworkDown";
        case ErrorKind::BrokenPipe: return "BrokenPipe";
        case ErrorKind::AlreadyExists: return "AlreadyExists";
        case ErrorKind::WouldBlock: return "WouldBlock";
        case ErrorKind::NotADirectory: return "NotADirectory";
        case ErrorKind::IsADirectory: return "IsADirectory";
        case ErrorKind::DirectoryNotEmpty: return "DirectoryNotEmpty";
        case ErrorKind::ReadOnlyFilesystem: return "ReadOnlyFilesystem";
        case ErrorKind::FilesystemLoop: return "FilesystemLoop";
        case ErrorKind::StaleNetworkFileHandle: return "StaleNetworkFileHandle";
        case ErrorKind::InvalidInput: return "InvalidInput";
        case ErrorKind::TimedOut: return "TimedOut";
        case ErrorKind::WriteZero: return "WriteZero";
        case ErrorKind::StorageFull: return "StorageFull";
        case ErrorKind::NotSeekable: return "NotSeekable";
        case ErrorKind::QuotaExceeded: return "QuotaExceeded";
        case ErrorKind::FileTooLarge: return "FileTooLarge";
        case ErrorKind::ResourceBusy: return "ResourceBusy";
        case ErrorKind::ExecutableFileBusy: return "ExecutableFileBusy";
        case ErrorKind::Deadlock: return "Deadlock";
        case ErrorKind::CrossesDevices: return "CrossesDevices";
        case ErrorKind::TooManyLinks: return "TooManyLinks";
        case ErrorKind::InvalidFilename: return "InvalidFilename";
        case ErrorKind::ArgumentListTooLong: return "ArgumentListTooLong";
        case ErrorKind::Interrupted: return "Interrupted";
        case ErrorKind::Unsupported: return "Unsupported";
        case ErrorKind::OutOfMemory: return "OutOfMemory";
        case ErrorKind::InProgress: return "InProgress";
        case ErrorKind::Other: return "Other";
        case ErrorKind::Uncategorized: return "Uncategorized";
    }
    return "Uncategorized";
}

// The return value is ignored because the buffer is read either way. The zeroed buffer and strnlen
// keep the length within the 128 bytes even if no terminator was written.
std::string system_message(int code) {
    // A number without a text of its own fails with EINVAL but still leaves
    // glibc's "Unknown error N" in the buffer, and that is what is shown.
    char buffer[128] = {};
    (void)__xpg_strerror_r(code, buffer, sizeof buffer);
    // Conversion to UTF-8 happens after cutting at the first NUL, so a bad byte in the system text
    // shows as U+FFFD instead of breaking the output.
    return utf8::lossy(std::string_view(buffer, strnlen(buffer, sizeof buffer)));
}

// An Os error prints as "Os { code: N, kind: K, message: … }" with the system text quoted. A
// Simple one, such as nul_in_file_name(), prints as "Error { kind: InvalidInput, message: … }".
// Custom uses "error:" for its wrapped text.
std::string describe(const OsError& error) {
    std::string out;
    switch (error.form) {
        case OsError::Form::Os:
            out += "Os { code: ";
            out += std::to_string(error.code);
            out += ", kind: ";
            out += kind_name(error.kind);
            out += ", message: ";
            append_quoted(out, system_message(error.code));
            out += " }";
            break;
        case OsError::Form::Simple:
            out += "Error { kind: ";
            out += kind_name(error.kind);
            out += ", message: ";
            append_quoted(out, error.text);
            out += " }";
            break;
        case OsError::Form::Custom:
            out += "Custom { kind: ";
            out += kind_name(error.kind);
            out += ", error: ";
            append_quoted(out, error.text);
            out += " }";
            break;
    }
    return out;
}

namespace {

struct Describer {
    // Own messages are shown as quoted text alone, with no wrapper name around them.
    std::string operator()(const OwnMessage& own) const { return morvel::quoted(own.text); }
    std::string operator()(const OsError& os) const { return describe(os); }
    std::string operator()(const ImageError& image) const {
        // A PNG writer failure prints as its OS description inside "IoError(...)".
        return "IoError(" + describe(image.io) + ")";
    }
    std::string operator()(const NulError& nul) const {
        // Each byte is shown as an unsigned decimal, so a high byte prints as 200 rather than a
        // negative number. For a path "a" followed by NUL, the output is "NulError(1, [97, 0])".
        std::string out = "NulError(" + std::to_string(nul.index) + ", [";
        for (std::size_t i = 0; i < nul.bytes.size(); ++i) {
            if (i > 0) out += ", ";
            out += std::to_string(static_cast<unsigned char>(nul.bytes[i]));
        }
        return out + "])";
    }
};

}  // namespace

// std::visit picks the Describer overload that matches the alternative held in cause.
std::string describe(const Error& error) { return std::visit(Describer{}, error.cause); }

}  // namespace morvel
