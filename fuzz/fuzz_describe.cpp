// Quoted text and every kind of error description, on arbitrary texts: the
// result is one line of valid UTF-8, and a quoted text reads back to the
// text it was made from.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "platform/error.hpp"
#include "support/check.hpp"
#include "text/quote.hpp"
#include "text/utf8.hpp"

namespace {

using morvel::fuzz::require;

// Refuses any byte below 0x20, which covers NUL, tab, CR and newline, and refuses DEL (0x7F).
// Bytes from 0x80 up pass, so multibyte UTF-8 is allowed, and an empty text passes.
bool one_printable_line(std::string_view text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) return false;
    }
    return true;
}

// Reverses the quoting: the escapes back to their characters.
std::optional<std::string> unquote(std::string_view text) {
    // A quoted text needs an opening and a closing quote, so a lone `"` of size 1 is refused. A
    // bare `"` met later inside is an unescaped quote, and it fails the read-back.
    if (text.size() < 2 || text.front() != '"' || text.back() != '"') return std::nullopt;
    text = text.substr(1, text.size() - 2);
    std::string out;
    while (!text.empty()) {
        const char c = text.front();
        text.remove_prefix(1);
        if (c == '"') return std::nullopt;
        if (c != '\\') {
            out += c;
            continue;
        }
        // A backslash that ends the text has no escape to read.
        if (text.empty()) return std::nullopt;
        const char escape = text.front();
        text.remove_prefix(1);
        switch (escape) {
            case '"': out += '"'; continue;
            case '\\': out += '\\'; continue;
            case 'n': out += '\n'; continue;
            case 'r': out += '\r'; continue;
            case 't': out += '\t'; continue;
            case '0': out += '\0'; continue;
            case 'u': break;
            default: return std::nullopt;
        }
        const std::size_t close = text.find('}');
        if (!text.starts_with('{') || close == std::string_view::npos) return std::nullopt;
        std::uint32_t code_point = 0;
        const auto parsed = std::from_chars(text.data() + 1, text.data() + close, code_point, 16);
        // Every character between the braces must be a hex digit. "{7f}" gives 0x7F. "{}" fails
        // because there are no digits, and "{7g}" fails because parsing stops at 'g', before the
        // close.
        if (parsed.ec != std::errc{} || parsed.ptr != text.data() + close) return std::nullopt;
        morvel::utf8::append(out, code_point);
        text.remove_prefix(close + 1);
    }
    return out;
}

void check_description(const morvel::Error& error) {
    const std::string description = morvel::describe(error);
    require(morvel::utf8::is_valid(description), "description is UTF-8");
    require(one_printable_line(description), "description is one line without controls");
}

// Folds any byte onto the range from 0 to Uncategorized's value, taken as the last kind, so each
// kind can be chosen.
morvel::ErrorKind kind_from_byte(std::uint8_t byte) {
    const auto last = static_cast<std::uint8_t>(morvel::ErrorKind::Uncategorized);
    return static_cast<morvel::ErrorKind>(byte % (last + 1));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The code comes from the first bytes and the kind from byte 4. The text starts at byte 5, so
    // shorter inputs are skipped.
    if (size < 5) return 0;
    int code = 0;
    std::memcpy(&code, data, sizeof code);
    const morvel::ErrorKind kind = kind_from_byte(data[4]);
    // Straight over libFuzzer's buffer, which ends where the input ends: a
    // read past the text is caught, where a std::string's terminator would
    // hide it.
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 5, size - 5);
    // An owning copy for the constructors that take a std::string. It may hold NUL bytes.
    const std::string text(bytes);

    const std::string quoted = morvel::quoted(bytes);
    require(morvel::utf8::is_valid(quoted), "quoted text is UTF-8");
    require(one_printable_line(quoted), "quoted text is one line without controls");
    // Bytes that are not valid UTF-8 come back in their lossy form, not as the raw input, so the
    // lossy form is the one compared.
    require(unquote(quoted) == morvel::utf8::lossy(bytes), "quoted text reads back");

    using morvel::Error;
    using morvel::OsError;
    check_description(Error::own(text));
    check_description(Error::from_errno(code));
    check_description(Error::os(OsError::simple(kind, text)));
    check_description(Error::os(OsError::custom(kind, text)));
    check_description(Error{morvel::ImageError{OsError::custom(kind, text)}});
    check_description(Error{morvel::ImageError{OsError::from_errno(code)}});
    // The position of the first NUL, or npos when the text has none, so both cases get described.
    check_description(Error{morvel::NulError{text.find('\0'), text}});
    return 0;
}
