/*
 * Writes JSON text. The free functions escape strings and format integers and doubles, each
 * appending to a caller's string. JsonWriter builds on them to produce pretty-printed output with
 * two spaces of indentation per level. It keeps a stack with one flag per open container,
 * recording whether that container has an item yet, plus an after_key_ flag that keeps a member's
 * value on its key's line. Inside an object, callers must give key() before each value and must
 * balance every begin_ call with its matching end_ call.
 */
#include "platform/json_writer.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <system_error>

namespace morvel {

namespace {

// Bytes below 0x20: the short escapes where JSON has one, else "\u00xx".
constexpr std::array<std::string_view, 0x20> control_escapes = {
    "\\u0000", "\\u0001", "\\u0002", "\\u0003", "\\u0004", "\\u0005", "\\u0006", "\\u0007",
    "\\b",     "\\t",     "\\n",     "\\u000b", "\\f",     "\\r",     "\\u000e", "\\u000f",
    "\\u0010", "\\u0011", "\\u0012", "\\u0013", "\\u0014", "\\u0015", "\\u0016", "\\u0017",
    "\\u0018", "\\u0019", "\\u001a", "\\u001b", "\\u001c", "\\u001d", "\\u001e", "\\u001f",
};

// The escape for `byte`, or an empty view when it is written unchanged.
constexpr std::string_view escape_for(unsigned char byte) {
    // Bytes of 0x80 and above pass unchanged, so UTF-8 sequences are copied through intact.
    if (byte < control_escapes.size()) return control_escapes[byte];
    if (byte == '"') return "\\\"";
    if (byte == '\\') return "\\\\";
    return {};
}

// The shortest round-trip digits of a finite, non-zero magnitude and the
// position of the decimal point counted from the first digit.
struct ShortestDigits {
    std::string digits;
    int point = 0;
};

ShortestDigits shortest_digits(double magnitude) {
    // Scientific form without a precision is the shortest round trip:
    // "d[.ddd]e<sign><exponent>".
    std::array<char, 32> buffer{};
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                         std::chars_format::scientific);
    const std::string_view text(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
    const std::size_t e = text.find('e');
    ShortestDigits result;
    for (char c : text.substr(0, e)) {
        if (c != '.') result.digits.push_back(c);
    }
    std::string_view exponent = text.substr(e + 1);
    // from_chars accepts a leading '-' but not '+', so the plus sign is dropped before parsing.
    if (exponent.front() == '+') exponent.remove_prefix(1);
    int scientific_exponent = 0;
    std::from_chars(exponent.data(), exponent.data() + exponent.size(), scientific_exponent);
    result.point = scientific_exponent + 1;
    return result;
}

void append_placed_digits(std::string& out, const ShortestDigits& shortest) {
    const std::string& d = shortest.digits;
    const int n = static_cast<int>(d.size());
    const int p = shortest.point;
    // With n digits and point p, whole numbers up to 16 digits get zero padding and ".0", so 100
    // prints as "100.0". A point inside the digits splits them, so "12345" with point 4 prints as
    // "1234.5". Points from -4 to 0 get leading zeros, so 0.001 prints as "0.001". Anything else
    // uses an exponent, so 1e-6 prints as "1e-6" and 1e20 as "1e20", with no '+' sign.
    if (p >= n && p <= 16) {
        out += d;
        out.append(static_cast<std::size_t>(p - n), '0');
        out += ".0";
    } else if (p >= 1 && p <= 16) {
        out.append(d, 0, static_cast<std::size_t>(p));
        out += '.';
        out.append(d, static_cast<std::size_t>(p));
    } else if (p >= -4 && p <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-p), '0');
        out += d;
    } else {
        out += d.front();
        if (n > 1) {
            out += '.';
            out.append(d, 1);
        }
        out += 'e';
        out += std::to_string(p - 1);
    }
}

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
    out += '"';
    std::size_t run_start = 0;
    // Unescaped bytes are not copied one by one. Each run between escapes goes out in a single
    // append, and the final run is appended after the loop. An empty text writes just two quotes.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::string_view escape = escape_for(static_cast<unsigned char>(text[i]));
        if (escape.empty()) continue;
        out.append(text, run_start, i - run_start);
        out += escape;
        run_start = i + 1;
    }
    out.append(text, run_start);
    out += '"';
}

void append_json_integer(std::string& out, std::int64_t value) {
    // Twenty-four bytes hold the longest int64 text, the twenty characters of its minimum value.
    std::array<char, 24> buffer{};
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    out.append(buffer.data(), end);
}

void append_json_double(std::string& out, double value) {
    // JSON has no NaN or infinity, so both become null. This check comes before the sign check, so
    // a negative NaN also prints as plain null.
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    // Reading the sign bit rather than comparing with zero makes -0.0 print as "-0.0".
    if (std::signbit(value)) out += '-';
    if (value == 0.0) {
        out += "0.0";
        return;
    }
    append_placed_digits(out, shortest_digits(std::fabs(value)));
}

void JsonWriter::begin_object() { open('{'); }
void JsonWriter::end_object() { close('}'); }
void JsonWriter::begin_array() { open('['); }
void JsonWriter::end_array() { close(']'); }

void JsonWriter::key(std::string_view name) {
    begin_value();
    append_json_string(out_, name);
    out_ += ": ";
    after_key_ = true;
}

void JsonWriter::string(std::string_view text) {
    begin_value();
    append_json_string(out_, text);
}

void JsonWriter::integer(std::int64_t value) {
    begin_value();
    append_json_integer(out_, value);
}

void JsonWriter::number(double value) {
    begin_value();
    append_json_double(out_, value);
}

// A member's value follows its key on the same line; every other value
// inside a container starts a new line, after a "," when it is not first.
void JsonWriter::begin_value() {
    // The key already wrote the separator and indentation, so the value is placed straight after
    // ": ".
    if (after_key_) {
        after_key_ = false;
        return;
    }
    // A top-level value has no container and gets no separator or newline.
    if (has_items_.empty()) return;
    if (has_items_.back()) out_ += ',';
    has_items_.back() = true;
    out_ += '\n';
    // The indentation is computed after the stack is updated. For {"a": 1}, the key lands on a new
    // line indented two spaces, and closing gives "{\n  \"a\": 1\n}".
    out_.append(2 * has_items_.size(), ' ');
}

void JsonWriter::open(char bracket) {
    begin_value();
    out_ += bracket;
    has_items_.push_back(false);
}

void JsonWriter::close(char bracket) {
    // The flag is popped before indenting so the closing bracket lines up with its parent's level.
    // A container with no items closes on the same line, as "{}".
    const bool had_items = has_items_.back();
    has_items_.pop_back();
    if (had_items) {
        out_ += '\n';
        out_.append(2 * has_items_.size(), ' ');
    }
    out_ += bracket;
}

}  // namespace morvel
