/*
 * Tests utf8::lossy on well-formed and ill-formed bytes, and checks that utf8::is_valid agrees
 * with it: an input is valid exactly when lossy leaves it unchanged.
 */
#include <gtest/gtest.h>

#include "text/utf8.hpp"

namespace morvel {
namespace {

struct LossyCase {
    const char* name;
    std::string input;
    std::string expected;
};

// Each maximal ill-formed subpart becomes exactly one U+FFFD.
TEST(Utf8, LossyReplacesEachMaximalSubpart) {
    const std::string fffd = "\xEF\xBF\xBD";
    // C0 never starts a sequence and F4 cannot be followed by 90, so in those cases each byte is
    // its own subpart and gets its own U+FFFD. E2 82, a valid start cut short, gets only one.
    const LossyCase cases[] = {
        {"ascii", "abc", "abc"},
        {"two-byte", "\xC3\xA9", "\xC3\xA9"},
        {"lone continuation", "a\x80" "b", "a" + fffd + "b"},
        {"truncated three-byte", "\xE2\x82" "a", fffd + "a"},
        {"overlong lead", "\xC0\xAF", fffd + fffd},
        {"surrogate", "\xED\xA0\x80", fffd + fffd + fffd},
        {"above U+10FFFF", "\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},
        {"truncated four-byte at end", "\xF0\x9F\x98", fffd},
        {"F5 lead", "\xF5", fffd},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8::lossy(c.input), c.expected) << c.name;
        EXPECT_EQ(utf8::is_valid(c.input), c.input == c.expected) << c.name;
    }
}

}  // namespace
}  // namespace morvel
