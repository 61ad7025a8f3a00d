#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "text/quote.hpp"
#include "text/unicode_class.hpp"
#include "text/unicode_tables.hpp"
#include "text/utf8.hpp"

namespace morvel {
namespace {

// Builds test input with the utf8 encoder itself, so these cases assume utf8::append is correct.
std::string encode(char32_t code_point) {
    std::string out;
    utf8::append(out, code_point);
    return out;
}

struct QuoteCase {
    const char* name;
    std::string input;
    std::string expected;  // without the surrounding quotes
};

TEST(Quote, EscapeTable) {
    const std::string fffd = "\xEF\xBF\xBD";
    // Some cases sit in pairs across a table edge, such as U+036F escaped and U+0370 kept. U+09BE
    // is escaped while U+0903 is kept, so being a spacing mark alone does not decide the escape.
    // An encoded surrogate gives three U+FFFD, one per byte.
    const QuoteCase cases[] = {
        {"double quote", "a\"b", "a\\\"b"},
        {"backslash", "a\\b", "a\\\\b"},
        {"line feed", "a\nb", "a\\nb"},
        {"carriage return", "a\rb", "a\\rb"},
        {"tab", "a\tb", "a\\tb"},
        {"NUL", std::string("a\0b", 3), "a\\0b"},
        {"apostrophe", "it's", "it's"},
        {"printable ASCII", " !#~09AZaz", " !#~09AZaz"},
        {"U+0001", "\x01", "\\u{1}"},
        {"ESC", "\x1b[0m", "\\u{1b}[0m"},
        {"DEL", "\x7f", "\\u{7f}"},
        {"C1 control U+0080", encode(0x80), "\\u{80}"},
        {"no-break space Zs", encode(0xA0), "\\u{a0}"},
        {"ideographic space Zs", encode(0x3000), "\\u{3000}"},
        {"soft hyphen Cf", encode(0xAD), "\\u{ad}"},
        {"combining acute Mn", "e" + encode(0x301), "e\\u{301}"},
        {"last of the combining block", encode(0x36F), "\\u{36f}"},
        {"first after the combining block", encode(0x370), encode(0x370)},
        {"Grapheme_Extend spacing mark U+09BE", encode(0x9BE), "\\u{9be}"},
        {"spacing mark not Grapheme_Extend U+0903", encode(0x903), encode(0x903)},
        {"enclosing keycap Me", encode(0x20E3), "\\u{20e3}"},
        {"variation selector", encode(0xFE0F), "\\u{fe0f}"},
        {"zero width space Cf", encode(0x200B), "\\u{200b}"},
        {"zero width non-joiner", encode(0x200C), "\\u{200c}"},
        {"zero width joiner", encode(0x200D), "\\u{200d}"},
        {"line separator Zl", encode(0x2028), "\\u{2028}"},
        {"paragraph separator Zp", encode(0x2029), "\\u{2029}"},
        {"private use Co", encode(0xE000), "\\u{e000}"},
        {"plane 15 private use", encode(0xF0000), "\\u{f0000}"},
        {"language tag", encode(0xE0001), "\\u{e0001}"},
        {"tag letter A", encode(0xE0041), "\\u{e0041}"},
        {"unassigned U+0378", encode(0x378), "\\u{378}"},
        {"unassigned in 16.0 U+1FBFA", encode(0x1FBFA), "\\u{1fbfa}"},
        {"noncharacter U+FFFF", encode(0xFFFF), "\\u{ffff}"},
        {"last code point", encode(0x10FFFF), "\\u{10ffff}"},
        {"e acute", encode(0xE9), encode(0xE9)},
        {"letter new in 16.0 U+1C89", encode(0x1C89), encode(0x1C89)},
        {"symbol new in 16.0 U+1CC00", encode(0x1CC00), encode(0x1CC00)},
        {"CJK extension B", encode(0x20000), encode(0x20000)},
        {"emoji", encode(0x1F600), encode(0x1F600)},
        {"U+FFFD itself", fffd, fffd},
        {"invalid byte", "a" + std::string("\xFF") + "b", "a" + fffd + "b"},
        {"truncated sequence", "\xE2\x82", fffd},
        {"encoded surrogate", "\xED\xA0\x80", fffd + fffd + fffd},
        {"path with tab, backslash, e acute, accent",
         "a\tb\\c" + encode(0xE9) + "e" + encode(0x301), "a\\tb\\\\c" + encode(0xE9) + "e\\u{301}"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        // The quotes are added here, so each case lists only the body, and an empty input must
        // give exactly two quote characters.
        EXPECT_EQ(morvel::quoted(c.input), "\"" + c.expected + "\"") << c.name;
    }
}

TEST(Quote, AppendsToWhatIsThere) {
    // The existing text must stay in front, with the quoted form added after it.
    std::string out = "message: ";
    append_quoted(out, "x\n");
    EXPECT_EQ(out, "message: \"x\\n\"");
}

// The lookup's binary search relies on this shape of the generated table.
TEST(UnicodeTables, RangesAreSortedDisjointAndApart) {
    // The table must have fewer than 2000 ranges. Starting at 0 and ending at U+10FFFF means both
    // ends of the code space are escaped.
    const auto ranges = unicode::escaped_ranges();
    ASSERT_FALSE(ranges.empty());
    EXPECT_LT(ranges.size(), 2000u);
    EXPECT_EQ(ranges.front().first, 0u);
    EXPECT_EQ(ranges.back().last, 0x10FFFFu);
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        EXPECT_LE(ranges[i].first, ranges[i].last) << i;
        if (i > 0) {
            // Each range's first must exceed the previous last by more than one. Touching ranges
            // such as 0–5 and 6–9 fail here, because they must appear as one merged range.
            EXPECT_GT(ranges[i].first, ranges[i - 1].last + 1) << i;
        }
    }
}

// Every range's edges, and the code points just outside them, must land on
// the right side of the lookup.
TEST(UnicodeTables, LookupMatchesEveryRangeEdge) {
    const auto ranges = unicode::escaped_ranges();
    for (const auto& range : ranges) {
        // The casts make failure messages print the code point as a number.
        const auto first = static_cast<std::uint32_t>(range.first);
        const auto last = static_cast<std::uint32_t>(range.last);
        EXPECT_TRUE(unicode::needs_code_point_escape(range.first)) << first;
        EXPECT_TRUE(unicode::needs_code_point_escape(range.last)) << last;
        // The guards keep first - 1 and last + 1 inside 0..U+10FFFF. Because ranges never touch,
        // those neighbours must test as not escaped.
        if (range.first > 0) {
            EXPECT_FALSE(unicode::needs_code_point_escape(range.first - 1)) << first;
        }
        if (range.last < 0x10FFFF) {
            EXPECT_FALSE(unicode::needs_code_point_escape(range.last + 1)) << last;
        }
    }
}

}  // namespace
}  // namespace morvel
