/*
 * Checks the exact text that describe gives for each form of Error (own messages, OS errors by
 * number, simple and custom OS errors, image errors around an OS error, NUL errors), the quoting
 * of texts inside those forms, the constant out-of-memory line, system_message's texts and the
 * mapping from error numbers to kind names. Each test compares whole strings, so any change to a
 * description's layout or quoting shows up here. The table tests stream each row's label or number
 * with a failure, so the failing row can be found.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/error.hpp"

namespace morvel {
namespace {

// One row of the describe table: a label printed on failure, the value to describe, and the exact
// text expected.
struct DescribeCase {
    const char* name;
    Error error;
    std::string expected;
};

// An own message is just its quoted text; from_errno gives code, kind and the system's message, so
// 4242, which has no text, gives "Unknown error 4242" with kind Uncategorized; simple shows kind
// and message, custom shows kind and error; an ImageError wraps its inner form in IoError(...); a
// NulError lists its bytes as unsigned numbers, so "\0\xFF" prints as 0 and 255.
TEST(Describe, EveryForm) {
    const DescribeCase cases[] = {
        {"own message", Error::own("No video stream found."), "\"No video stream found.\""},
        {"own message with a quote in the path", Error::own("Failed to open input file: a\"b.mp4"),
         "\"Failed to open input file: a\\\"b.mp4\""},
        {"os ENOENT", Error::from_errno(2),
         "Os { code: 2, kind: NotFound, message: \"No such file or directory\" }"},
        {"os EACCES", Error::from_errno(13),
         "Os { code: 13, kind: PermissionDenied, message: \"Permission denied\" }"},
        {"os EEXIST", Error::from_errno(17),
         "Os { code: 17, kind: AlreadyExists, message: \"File exists\" }"},
        {"os ENOSPC", Error::from_errno(28),
         "Os { code: 28, kind: StorageFull, message: \"No space left on device\" }"},
        {"os number without a text", Error::from_errno(4242),
         "Os { code: 4242, kind: Uncategorized, message: \"Unknown error 4242\" }"},
        {"simple write zero",
         Error::os(OsError::simple(ErrorKind::WriteZero, "failed to write whole buffer")),
         "Error { kind: WriteZero, message: \"failed to write whole buffer\" }"},
        {"simple whole tree",
         Error::os(OsError::simple(ErrorKind::Uncategorized, "failed to create whole tree")),
         "Error { kind: Uncategorized, message: \"failed to create whole tree\" }"},
        {"simple NUL in file name",
         Error::os(OsError::simple(ErrorKind::InvalidInput,
                                   "file name contained an unexpected NUL byte")),
         "Error { kind: InvalidInput, message: \"file name contained an unexpected NUL byte\" }"},
        {"custom", Error::os(OsError::custom(ErrorKind::Other, "Zero width not allowed")),
         "Custom { kind: Other, error: \"Zero width not allowed\" }"},
        {"image error around custom",
         Error{ImageError{
             OsError::custom(ErrorKind::Other, "No space left on device (os error 28)")}},
         "IoError(Custom { kind: Other, error: \"No space left on device (os error 28)\" })"},
        {"image error around os", Error{ImageError{OsError::from_errno(13)}},
         "IoError(Os { code: 13, kind: PermissionDenied, message: \"Permission denied\" })"},
        {"nul error", Error{NulError{1, std::string("a\0b", 3)}}, "NulError(1, [97, 0, 98])"},
        {"nul error with high bytes", Error{NulError{0, std::string("\0\xFF", 2)}},
         "NulError(0, [0, 255])"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(describe(c.error), c.expected) << c.name;
    }
}

// The texts inside every form are quoted texts, so a description never
// breaks the report line.
TEST(Describe, QuotesTextsInsideForms) {
    EXPECT_EQ(describe(Error::own("two\nlines\t\x1b")), "\"two\\nlines\\t\\u{1b}\"");
    // The C++ literal holds one backslash and the expected text two: a backslash inside a quoted
    // text is doubled.
    EXPECT_EQ(describe(OsError::simple(ErrorKind::Other, "a\\b")),
              "Error { kind: Other, message: \"a\\\\b\" }");
    EXPECT_EQ(describe(OsError::custom(ErrorKind::Other, "x\r")),
              "Custom { kind: Other, error: \"x\\r\" }");
}

// The constant line for memory refused where no error value can be made is
// the line of the value itself.
TEST(Describe, MemoryRefusedLineIsTheValuesLine) {
    // Because the constant line must equal the one built through describe, both expectations
    // together pin its exact text.
    EXPECT_EQ(memory_refused_line(), "Error: " + describe(memory_refused()) + "\n");
    EXPECT_EQ(memory_refused_line(), "Error: \"Out of memory\"\n");
}

// 28 and 32 have fixed texts; -1 has none, so the fallback "Unknown error" with the number comes
// back.
TEST(SystemMessage, IsThePosixLocaleText) {
    EXPECT_EQ(system_message(28), "No space left on device");
    EXPECT_EQ(system_message(32), "Broken pipe");
    EXPECT_EQ(system_message(-1), "Unknown error -1");
}

struct KindCase {
    int number;
    const char* kind;
};

// Numbers are Linux values. Some kinds have more than one number, as 1 and 13 both give
// PermissionDenied; 0, negative numbers and any number not in the mapping give Uncategorized.
TEST(KindFromErrno, LinuxNumbers) {
    const KindCase cases[] = {
        {1, "PermissionDenied"},
        {2, "NotFound"},
        {4, "Interrupted"},
        {7, "ArgumentListTooLong"},
        {11, "WouldBlock"},
        {12, "OutOfMemory"},
        {13, "PermissionDenied"},
        {16, "ResourceBusy"},
        {17, "AlreadyExists"},
        {18, "CrossesDevices"},
        {20, "NotADirectory"},
        {21, "IsADirectory"},
        {22, "InvalidInput"},
        {26, "ExecutableFileBusy"},
        {27, "FileTooLarge"},
        {28, "StorageFull"},
        {29, "NotSeekable"},
        {30, "ReadOnlyFilesystem"},
        {31, "TooManyLinks"},
        {32, "BrokenPipe"},
        {35, "Deadlock"},
        {36, "InvalidFilename"},
        {38, "Unsupported"},
        {39, "DirectoryNotEmpty"},
        {40, "FilesystemLoop"},
        {98, "AddrInUse"},
        {99, "AddrNotAvailable"},
        {100, "NetworkDown"},
        {101, "NetworkUnreachable"},
        {103, "ConnectionAborted"},
        {104, "ConnectionReset"},
        {107, "NotConnected"},
        {110, "TimedOut"},
        {111, "ConnectionRefused"},
        {113, "HostUnreachable"},
        {115, "InProgress"},
        {116, "StaleNetworkFileHandle"},
        {122, "QuotaExceeded"},
        // Not listed: everything else.
        {0, "Uncategorized"},
        {3, "Uncategorized"},
        {5, "Uncategorized"},
        {9, "Uncategorized"},
        {19, "Uncategorized"},
        {34, "Uncategorized"},
        {95, "Uncategorized"},
        {133, "Uncategorized"},
        {4242, "Uncategorized"},
        {-1, "Uncategorized"},
    };
    for (const auto& c : cases) {
        // kind_name returns a C string, so EXPECT_STREQ compares the characters and not the
        // pointers.
        EXPECT_STREQ(kind_name(kind_from_errno(c.number)), c.kind) << c.number;
    }
}

}  // namespace
}  // namespace morvel
