/*
 * Unit tests of the command-line layer, called in-process: parse_count's accepted and refused
 * texts, and read_arguments, which turns a whole argv into video, output and count or into an
 * ExitRequest holding a status, a stream and a text. Every read_arguments call gets no_colour, and
 * the expected texts it is compared with are the plain ones from expected_texts.hpp. command_line
 * supplies the program name in front of each argument list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli.hpp"
#include "support/expected_texts.hpp"

namespace morvel::test {
namespace {

// Default-constructed and passed to every read_arguments call here.
const ColourEnvironment no_colour{};

// Accepted forms: at most one leading '+', any number of leading zeros, and values up to
// 18446744073709551615. Leading zeros do not count toward that limit, so the 24-character
// "000018446744073709551615" is still accepted.
TEST(CountRule, AcceptsUnsignedDecimal) {
    const std::vector<std::pair<std::string, std::uint64_t>> cases = {
        {"0", 0},
        {"000", 0},
        {"3", 3},
        {"+3", 3},
        {"007", 7},
        {"18446744073709551615", 18446744073709551615ULL},
        {"000018446744073709551615", 18446744073709551615ULL},
        {"+18446744073709551610", 18446744073709551610ULL},
    };
    for (const auto& [text, value] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parse_count(text), value);
    }
}

// Order matters in these refusals. "99999999999999999999x" is too_large because its twenty digits
// overflow before the 'x' is reached. "1844674407370955161x" has only nineteen digits, still in
// range, so the 'x' is reached and gives invalid_digit. A lone sign, a minus, a doubled plus,
// spaces, separators, hex and non-ASCII digits all give invalid_digit.
TEST(CountRule, RefusesWithTheFirstOffendingCharacter) {
    const std::vector<std::pair<std::string, CountError>> cases = {
        {"", CountError::empty},
        {"+", CountError::invalid_digit},
        {"-", CountError::invalid_digit},
        {"++5", CountError::invalid_digit},
        {"-1", CountError::invalid_digit},
        {" 5", CountError::invalid_digit},
        {"5 ", CountError::invalid_digit},
        {"5x", CountError::invalid_digit},
        {"1x", CountError::invalid_digit},
        {"1_000", CountError::invalid_digit},
        {"0x10", CountError::invalid_digit},
        {"\xd9\xa1", CountError::invalid_digit},  // ARABIC-INDIC DIGIT ONE
        {"18446744073709551616", CountError::too_large},
        {"18446744073709551620", CountError::too_large},
        {"99999999999999999999x", CountError::too_large},
        {"1844674407370955161x", CountError::invalid_digit},
    };
    for (const auto& [text, error] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parse_count(text), std::unexpected(error));
    }
}

// The list stands for the whole argv, so "morvel" is put first as the program name.
std::vector<std::string> command_line(const std::vector<std::string>& args) {
    std::vector<std::string> all{"morvel"};
    all.insert(all.end(), args.begin(), args.end());
    return all;
}

// The attached "=value" form and the separate form, given in any order with a trailing "--", all
// give a count of 3. The count may be written "3", "+3" or "003".
TEST(ReadArguments, AttachedAndSeparateFormsInAnyOrderGiveTheSameArgs) {
    const std::vector<std::vector<std::string>> lines = {
        {"--video=in.mp4", "--output=out", "--count=3"},
        {"--video", "in.mp4", "--output", "out", "--count", "3"},
        {"--count", "+3", "--output=out", "--video", "in.mp4", "--"},
        {"--output", "out", "--count=003", "--video=in.mp4"},
    };
    for (const auto& line : lines) {
        SCOPED_TRACE(::testing::PrintToString(line));
        const auto args = read_arguments(command_line(line), no_colour);
        ASSERT_TRUE(args.has_value()) << args.error().text;
        EXPECT_EQ(args->video, "in.mp4");
        EXPECT_EQ(args->output, "out");
        EXPECT_EQ(args->count, 3u);
    }
}

// An empty value is accepted for both video and output, in both the attached and the separate
// form.
TEST(ReadArguments, EmptyTextsAndLargestCount) {
    const auto args = read_arguments(
        command_line({"--video=", "--output", "", "--count", "18446744073709551615"}), no_colour);
    ASSERT_TRUE(args.has_value()) << args.error().text;
    EXPECT_EQ(args->video, "");
    EXPECT_EQ(args->output, "");
    EXPECT_EQ(args->count, 18446744073709551615ULL);
}

// Each refusal is status 2 on standard error. Its text names the count as typed and the reason,
// and the too-large reason quotes the largest count.
TEST(ReadArguments, RefusedCount) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", refused_count("", "empty value")},
        {"5x", refused_count("5x", "invalid digit")},
        {"-1", refused_count("-1", "invalid digit")},
        {" 5", refused_count(" 5", "invalid digit")},
        {"+", refused_count("+", "invalid digit")},
        {"18446744073709551616",
         refused_count("18446744073709551616",
                       "number too large (the largest count is 18446744073709551615)")},
    };
    for (const auto& [count, text] : cases) {
        SCOPED_TRACE(count);
        const auto args = read_arguments(
            command_line({"--video", "v", "--output", "o", "--count=" + count}), no_colour);
        ASSERT_FALSE(args.has_value());
        EXPECT_EQ(args.error(), (argparse::ExitRequest{2, Stream::err, text}));
    }
}

// The missing --output is reported instead of the bad count "5x", which shows that the count is
// checked only after the command line as a whole has been accepted.
TEST(ReadArguments, CommandLineErrorsComeBeforeTheCount) {
    const auto args = read_arguments(command_line({"--count", "5x", "--video", "v"}), no_colour);
    ASSERT_FALSE(args.has_value());
    EXPECT_EQ(args.error().text,
              "error: the following required arguments were not provided:\n  --output <output>" +
                  usage_and_hint());
}

}  // namespace
}  // namespace morvel::test
