/*
 * Checks the JSON text helpers and the pretty-printing JsonWriter against exact expected strings.
 * Two small wrappers run each append function on an empty string, so every case compares the full
 * text of one value. Doubles are checked for null on non-finite values, a kept ".0" on whole
 * numbers and the switch between plain and exponent notation. Integers are checked across the
 * whole int64 range, strings for which bytes get escapes, and the writer for its indentation,
 * commas and empty containers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "platform/json_writer.hpp"

namespace morvel {
namespace {

// Starts from a fresh string, so the result holds this one value's text and nothing before it.
std::string double_text(double value) {
    std::string out;
    append_json_double(out, value);
    return out;
}

std::string string_text(std::string_view value) {
    std::string out;
    append_json_string(out, value);
    return out;
}

struct DoubleCase {
    double value;
    const char* expected;
};

TEST(JsonDouble, ShortestDigitsPlacedByDecimalExponent) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    // The table fixes where the notation switches. 1e15 is still written in full with ".0", while
    // 1e16 takes exponent form. At the small end 0.00001 stays plain and 1e-6 does not. Whole
    // values keep ".0", and -0.0 keeps its sign. NaN and both infinities have no JSON number, so
    // each becomes null. The extremes 5e-324, max and min check the shortest digits at the ends of
    // the range.
    const DoubleCase cases[] = {
        {std::nan(""), "null"},
        {inf, "null"},
        {-inf, "null"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {25.0, "25.0"},
        {-1.0, "-1.0"},
        {12.5, "12.5"},
        {30000.0 / 1001.0, "29.97002997002997"},
        {1e15, "1000000000000000.0"},
        {1e16, "1e16"},
        {1.5e16, "1.5e16"},
        {1234567890123456.0, "1234567890123456.0"},
        {123456789012345.6, "123456789012345.6"},
        {0.5, "0.5"},
        {0.1, "0.1"},
        {0.0001, "0.0001"},
        {0.00001, "0.00001"},
        {0.000015, "0.000015"},
        {1e-6, "1e-6"},
        {1.5e-7, "1.5e-7"},
        {-1.5e-7, "-1.5e-7"},
        {5e-324, "5e-324"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e308"},
        {std::numeric_limits<double>::min(), "2.2250738585072014e-308"},
    };
    for (const DoubleCase& c : cases) {
        // The expected text is streamed as the failure message, so a failing case names itself.
        EXPECT_EQ(double_text(c.value), c.expected) << c.expected;
    }
}

TEST(JsonInteger, FullRange) {
    // The int64 minimum has no positive counterpart in int64, so its digits must come out without
    // negating the value first.
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "0"},
        {-1, "-1"},
        {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
        {std::numeric_limits<std::int64_t>::max(), "9223372036854775807"},
    };
    for (const auto& [value, expected] : cases) {
        std::string out;
        append_json_integer(out, value);
        EXPECT_EQ(out, expected);
    }
}

TEST(JsonString, EscapesExactlyTheTabledBytes) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain", R"("plain")"},
        {"\"", R"("\"")"},
        {"\\", R"("\\")"},
        {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
        {std::string(1, '\0'), R"("\u0000")"},
        {"\x01", R"("\u0001")"},
        {"\x0b", R"("\u000b")"},
        {"\x1f", R"("\u001f")"},
        {"/\x7f", "\"/\x7f\""},
        {"\xC3\xA9", "\"\xC3\xA9\""},
        // Bytes are not checked for UTF-8: everything else passes unchanged.
        {"\xFF\x80", "\"\xFF\x80\""},
        {"a\"b\\c\nd\x01z", R"("a\"b\\c\nd\u0001z")"},
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(string_text(input), expected);
    }
}

TEST(JsonString, EveryControlByteIsEscaped) {
    // Covers all 32 control bytes. The character right after the opening quote must be a
    // backslash, and no raw control byte may remain anywhere in the output.
    for (int byte = 0; byte < 0x20; ++byte) {
        const std::string text = string_text(std::string(1, static_cast<char>(byte)));
        EXPECT_EQ(text[1], '\\') << byte;
        EXPECT_TRUE(std::ranges::none_of(text, [](char c) {
            return static_cast<unsigned char>(c) < 0x20;
        })) << byte;
    }
}

// Each element sits on its own line, indented two spaces per level of nesting, with a comma after
// every element but the last. A key is followed by a colon and a space. An empty array stays on
// one line as [].
TEST(JsonWriter, PrettyLayout) {
    JsonWriter json;
    json.begin_object();
    json.key("empty");
    json.begin_array();
    json.end_array();
    json.key("list");
    json.begin_array();
    json.integer(1);
    json.begin_object();
    json.key("x");
    json.number(2.0);
    json.end_object();
    json.end_array();
    json.key("last");
    json.string("z");
    json.end_object();
    EXPECT_EQ(json.text(),
              "{\n"
              "  \"empty\": [],\n"
              "  \"list\": [\n"
              "    1,\n"
              "    {\n"
              "      \"x\": 2.0\n"
              "    }\n"
              "  ],\n"
              "  \"last\": \"z\"\n"
              "}");
}

}  // namespace
}  // namespace morvel
