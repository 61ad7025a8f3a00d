#include "platform/quote.hpp"

#include <charconv>

#include "platform/unicode_class.hpp"
#include "platform/utf8.hpp"

namespace morvel {

namespace {

void append_code_point_escape(std::string& out, char32_t code_point) {
    char digits[8];
    const auto end = std::to_chars(digits, digits + sizeof digits,
                                   static_cast<unsigned long>(code_point), 16).ptr;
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
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && unicode::needs_code_point_escape(c))) {
        append_code_point_escape(out, c);
        return;
    }
    out.append(bytes);
}

}  // namespace

void append_quoted(std::string& out, std::string_view text) {
    out += '"';
    while (!text.empty()) {
        const utf8::Decoded step = utf8::decode_one(text);
        if (step.valid) {
            append_character(out, step.code_point, text.substr(0, step.length));
        } else {
            // The replacement character is encoded to UTF-8 here so that it is appended as bytes,
            // just like a valid character.
            std::string replacement;
            utf8::append(replacement, utf8::replacement);
            append_character(out, utf8::replacement, replacement);
        }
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
