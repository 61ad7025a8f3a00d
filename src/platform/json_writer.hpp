// A small pretty JSON writer: two-blank indent, one member or element per
// line, "[]" / "{}" for empty containers, no line break after the last
// closing bracket. Callers describe the document in order; the writer only
// lays it out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace morvel {

// Appends `text` as a JSON string: quotes around it, the two-character
// escapes for '"', '\\' and \b \f \n \r \t, "\u00xx" for every other byte
// below 0x20, and every other byte unchanged.
void append_json_string(std::string& out, std::string_view text);

// Appends `value` in full decimal form.
void append_json_integer(std::string& out, std::int64_t value);

// Appends `value` from its shortest round-trip digits: null when not finite,
// a point form ("25.0", "0.00001") for decimal exponents -4..16, otherwise
// an exponent form ("1e16", "1.5e-7").
void append_json_double(std::string& out, double value);

class JsonWriter {
public:
    void begin_object();
    void end_object();
    void begin_array();
    void end_array();

    // Starts a member of the current object; its value comes next.
    void key(std::string_view name);

    void string(std::string_view text);
    void integer(std::int64_t value);
    void number(double value);

    // The text written so far; complete once every container is closed.
    const std::string& text() const { return out_; }
    std::string take() { return std::move(out_); }

private:
    void begin_value();
    void open(char bracket);
    void close(char bracket);

    std::string out_;
    std::vector<bool> has_items_;  // one entry per open container
    bool after_key_ = false;
};

}  // namespace morvel
