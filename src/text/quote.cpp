#include "text/quote.hpp"

#include <charconv>
#include <cstdint>

#include "text/unicode_class.hpp"
#include "text/utf8.hpp"

namespace morvel {

namespace {

// U+FFFD, which stands for each ill-formed subpart.
constexpr std::string_view replacement_bytes = "\xEF\xBF\xBD";

void append_code_point_escape(std::string& out, char32_t code_point) {
    char digits[8];
    const auto value = static_cast<std::uint32_t>(code_point);
    const auto end = std::to_chars(digits, digits + sizeof digits, value, 16).ptr;
    out += "\\u{";
    out.append(digits, end);
    out += '}';
}

void append_character(std::string& out, char32_t c, std::string_view bytes) {
    switch (c) {
        case U'"': out += "\\\""; return;
        case U'\\': out += "\\\\"; return;
        case U'\n': out += "\\n"; return;
        case U'\r': out += "\\r"; return;
        case U'\t': out += "\\t"; return;
        case U'\0': out += "\\0"; return;
        case U'\'': out += '\''; return;
        default: break;
    }
    // ASCII is settled without the tables: only its controls are escaped.
    const bool escape = c < 0x80 ? (c < 0x20 || c == 0x7F) : unicode::needs_code_point_escape(c);
    if (escape) {
        append_code_point_escape(out, c);
    } else {
        out.append(bytes);
    }
}

}  // namespace

void append_quoted(std::string& out, std::string_view text) {
    out += '"';
    while (!text.empty()) {
        const utf8::Decoded step = utf8::decode_one(text);
        // The ill-formed bytes themselves never reach the output; the three bytes of U+FFFD are
        // written in their place.
        const std::string_view bytes = step.valid ? text.substr(0, step.length) : replacement_bytes;
        append_character(out, step.code_point, bytes);
        // The step length is never 0 for non-empty text, so the loop ends.
        text.remove_prefix(step.length);
    }
    out += '"';
}

std::string quoted(std::string_view text) {
    std::string out;
    append_quoted(out, text);
    return out;
}

}  // namespace morvel
