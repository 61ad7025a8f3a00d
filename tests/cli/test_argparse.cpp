/*
 * Exercises the argument parser by building a Command with the program's three options, handing it
 * a made-up argv and a ColourEnvironment, and checking what parse returns. A failed parse yields
 * an ExitRequest holding an exit status, a stream and the text to print. Help and version also
 * come back on that side, with status 0 on the output stream, while real errors get status 2 on
 * the error stream. Refusals are compared byte for byte with the texts in expected_texts.hpp.
 * Colour is decided separately for each stream, so the same environment can style errors but not
 * help.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/expected_texts.hpp"
#include "platform/argparse.hpp"

namespace morvel::test {
namespace {

using argparse::Command;
using argparse::ExitRequest;

// A default-built environment gives plain text on both streams, as the byte-exact comparisons with
// help_text and missing_all() show.
const ColourEnvironment no_colour{};
// With clicolor_force set, both help on the output stream and errors on the error stream come out
// styled, as StyledTexts checks.
const ColourEnvironment forced_colour{.clicolor_force = "1"};

// The order of the option calls is the order in which missing options are listed, whatever order
// the command line used.
Command morvel_command() {
    Command command("morvel", MORVEL_VERSION, "Generates preview screenshots from a video.");
    command.option("video").option("output").option("count");
    return command;
}

// Prepends a full path as argv[0]; the usage line shows only its last component, "morvel",
// matching the default of usage_and_hint().
std::vector<std::string> with_program(const std::vector<std::string>& args) {
    std::vector<std::string> all{"/usr/local/bin/morvel"};
    all.insert(all.end(), args.begin(), args.end());
    return all;
}

// The exit request of a command line that must not parse.
ExitRequest refusal(const std::vector<std::string>& args,
                    const ColourEnvironment& environment = no_colour) {
    // Each call builds a fresh Command, so no parse state carries over between cases.
    const auto result = morvel_command().parse(with_program(args), environment);
    EXPECT_FALSE(result.has_value());
    // A successful parse returns an empty ExitRequest so that the comparison fails with a readable
    // mismatch instead of reading error() from a result that has a value.
    return result ? ExitRequest{} : result.error();
}

// Every real error exits with status 2 on the error stream; only help and version use status 0 and
// the output stream.
ExitRequest error_request(const std::string& text) { return {2, Stream::err, text}; }

// Unrecognised arguments end with the full usage line, unlike value errors, which end with the
// hint alone.
std::string unexpected(const std::string& shown) {
    return "error: unexpected argument '" + shown + "' found" + usage_and_hint();
}

std::string unexpected_with_tip(const std::string& shown, const std::string& suggestion) {
    return "error: unexpected argument '" + shown +
           "' found\n\n  tip: a similar argument exists: '" + suggestion + "'" + usage_and_hint();
}

// option carries its placeholder, such as "--video <video>", because the message quotes the option
// in that form.
std::string used_twice(const std::string& option) {
    return "error: the argument '" + option + "' cannot be used multiple times" + usage_and_hint();
}

std::string missing_value(const std::string& option) {
    return "error: a value is required for '" + option + "' but none was supplied" + closing_hint;
}

// Carries no argument text: the message never echoes the bytes that failed to decode.
const std::string invalid_utf8 =
    "error: invalid UTF-8 was detected in one or more arguments" + usage_and_hint();

struct RefusalCase {
    std::vector<std::string> args;
    std::string expected;
};

void expect_refusals(const std::vector<RefusalCase>& cases) {
    for (const RefusalCase& c : cases) {
        // Prints the arguments of the failing case; EXPECT rather than ASSERT lets every case in
        // the list run.
        SCOPED_TRACE(::testing::PrintToString(c.args));
        EXPECT_EQ(refusal(c.args), error_request(c.expected));
    }
}

TEST(ArgumentParser, MissingRequiredOptionsAreListedTogetherInTableOrder) {
    // The last case shows that "--" ends option parsing without supplying any values, so the two
    // options not yet given are still reported.
    expect_refusals({
        {{}, missing_all()},
        {{"--video", "a", "--output", "b"},
         "error: the following required arguments were not provided:\n  --count <count>" +
             usage_and_hint()},
        {{"--output", "b"},
         "error: the following required arguments were not provided:\n"
         "  --video <video>\n  --count <count>" +
             usage_and_hint()},
        {{"--video", "a", "--"},
         "error: the following required arguments were not provided:\n"
         "  --output <output>\n  --count <count>" +
             usage_and_hint()},
    });
}

TEST(ArgumentParser, UnexpectedArguments) {
    // Only the part before '=' is quoted. "-xyz" reports just "-x", and "-1" is an unknown flag.
    // After "--" every token is a surplus positional, including "--help" and a second "--",
    // because the command takes no positionals.
    expect_refusals({
        {{"--foo"}, unexpected("--foo")},
        {{"--foo=bar"}, unexpected("--foo")},
        {{"--Video", "a"}, unexpected_with_tip("--Video", "--video")},
        {{"--vid", "a"}, unexpected_with_tip("--vid", "--video")},
        {{"-x"}, unexpected("-x")},
        {{"-xyz"}, unexpected("-x")},
        {{"-1"}, unexpected("-1")},
        {{"extra"}, unexpected("extra")},
        {{"video"}, unexpected("video")},
        {{"-"}, unexpected("-")},
        {{"--video", "a", "extra"}, unexpected("extra")},
        {{"--video", "a", "--", "x"}, unexpected("x")},
        {{"--", "--vidoe"}, unexpected("--vidoe")},
        {{"--", "--help"}, unexpected("--help")},
        {{"--", "--"}, unexpected("--")},
    });
}

TEST(ArgumentParser, InvalidUtf8InAnUnexpectedArgumentIsShownAsReplacement) {
    // Each byte that cannot be decoded becomes one U+FFFD, so "--\xff\xfe=v" shows two. A short
    // flag is cut at its first character, not its first byte, so the valid two-byte character
    // after "-" is kept whole.
    expect_refusals({
        {{"a\xff"
          "b"},
         unexpected("a\uFFFD"
                    "b")},
        {{"-\xff"}, unexpected("-\uFFFD")},
        {{"-\xc3\xa9"}, unexpected("-\u00e9")},
        {{"--vid\xff"}, unexpected_with_tip("--vid\uFFFD", "--video")},
        {{"--\xff\xfe=v"}, unexpected("--\uFFFD\uFFFD")},
    });
}

TEST(ArgumentParser, TipOnlyForUnrecognisedLongOptions) {
    // Tips are offered only for long options: "-v" and the positional "vidoe" get none. "--v"
    // suggests --video and "--e" suggests --help, but "--vo" and "--x" get no tip. A trailing
    // "=value" is dropped before matching.
    expect_refusals({
        {{"--vidoe"}, unexpected_with_tip("--vidoe", "--video")},
        {{"--vidoe=in.mp4"}, unexpected_with_tip("--vidoe", "--video")},
        {{"--ouput", "o"}, unexpected_with_tip("--ouput", "--output")},
        {{"--cuont"}, unexpected_with_tip("--cuont", "--count")},
        {{"--hlep"}, unexpected_with_tip("--hlep", "--help")},
        {{"--verison"}, unexpected_with_tip("--verison", "--version")},
        {{"--v"}, unexpected_with_tip("--v", "--video")},
        {{"--e"}, unexpected_with_tip("--e", "--help")},
        {{"--vo"}, unexpected("--vo")},
        {{"--x"}, unexpected("--x")},
        {{"--video-path"}, unexpected_with_tip("--video-path", "--video")},
        {{"--frames"}, unexpected("--frames")},
        {{"-v"}, unexpected("-v")},
        {{"vidoe"}, unexpected("vidoe")},
    });
}

TEST(ArgumentParser, SecondOccurrenceIsRefusedEvenWithTheSameValue) {
    // A bare "--output=" with an empty value still counts as an occurrence. The last case shows
    // that the repeat is reported before the missing value of the second "--video".
    expect_refusals({
        {{"--video", "a", "--video", "a"}, used_twice("--video <video>")},
        {{"--count=1", "--count", "2"}, used_twice("--count <count>")},
        {{"--output", "o", "--output="}, used_twice("--output <output>")},
        {{"--video", "a", "--video"}, used_twice("--video <video>")},
    });
}

TEST(ArgumentParser, OptionWithoutItsValue) {
    // A recognised option, including "--help", "-V" or a bundle such as "-hV", is taken as the
    // start of the next argument rather than as a value, so help and version are not acted on.
    // "--" is treated the same way.
    expect_refusals({
        {{"--video"}, missing_value("--video <video>")},
        {{"--output", "o", "--count"}, missing_value("--count <count>")},
        {{"--video", "--output", "o"}, missing_value("--video <video>")},
        {{"--video", "--video", "a"}, missing_value("--video <video>")},
        {{"--video", "--help"}, missing_value("--video <video>")},
        {{"--count", "-V"}, missing_value("--count <count>")},
        {{"--count", "-hV"}, missing_value("--count <count>")},
        {{"--video", "--"}, missing_value("--video <video>")},
    });
}

TEST(ArgumentParser, UnknownOptionWhereAValueIsExpectedIsUnexpected) {
    // An unrecognised dash token after a value-taking option is reported as an unexpected argument
    // rather than as a missing value, with a tip where one applies.
    expect_refusals({
        {{"--count", "-1"}, unexpected("-1")},
        {{"--video", "--vidoe"}, unexpected_with_tip("--vidoe", "--video")},
    });
}

TEST(ArgumentParser, ValueThatIsNotUtf8) {
    // Applies to both the "=" form and the separate-argument form, and, unlike missing_value, ends
    // with the full usage line.
    expect_refusals({
        {{"--video=\xff"}, invalid_utf8},
        {{"--output", "out\xc3"}, invalid_utf8},
        {{"--count", "\xed\xa0\x80"}, invalid_utf8},
    });
}

TEST(ArgumentParser, FirstErrorOnTheLineWins) {
    // Arguments are checked left to right and the first problem is reported. A bad value before a
    // repeat gives invalid_utf8, while a repeat before a bad value gives used_twice, so repetition
    // is checked before the value is decoded.
    expect_refusals({
        {{"extra", "--help"}, unexpected("extra")},
        {{"--video", "a", "--video", "b", "--help"}, used_twice("--video <video>")},
        {{"--foo", "--video", "a", "--video", "b"}, unexpected("--foo")},
        {{"--video=\xff", "--video", "b"}, invalid_utf8},
        {{"--video", "a", "--video=\xff"}, used_twice("--video <video>")},
        {{"--output", "o", "--video"}, missing_value("--video <video>")},
        {{"--count", "1", "--", "--count"}, unexpected("--count")},
    });
}

TEST(ArgumentParser, HelpAndVersionActAsSoonAsRead) {
    const ExitRequest help{0, Stream::out, help_text};
    const ExitRequest version{0, Stream::out, version_text};
    // Later junk, undecodable bytes, a "=x" suffix and trailing bundle letters are all ignored
    // once -h or -V is read, and earlier valid options make no difference. Whichever of the two
    // comes first wins: "-Vh" prints the version.
    const std::vector<std::pair<std::vector<std::string>, ExitRequest>> cases = {
        {{"--help"}, help},
        {{"-h"}, help},
        {{"-h", "junk", "--nope", "\xff"}, help},
        {{"--video", "a", "--help", "--video", "b"}, help},
        {{"-hx"}, help},
        {{"--help=x"}, help},
        {{"-V"}, version},
        {{"--version", "--help"}, version},
        {{"-Vh"}, version},
        {{"--output", "o", "-V", "extra"}, version},
    };
    for (const auto& [args, expected] : cases) {
        SCOPED_TRACE(::testing::PrintToString(args));
        // refusal() is reused here because help and version come back on the error side of parse,
        // even though they are not errors.
        EXPECT_EQ(refusal(args), expected);
    }
}

TEST(ArgumentParser, ValueForms) {
    struct Case {
        std::vector<std::string> args;
        std::string video;
    };
    // The value is split at the first '=' only, so "a=b" survives. "--video=" yields a present
    // empty string, distinct from an absent value. Dash-leading text is accepted after '=' or when
    // it is a lone "-".
    const std::vector<Case> cases = {
        {{"--video", "in.mp4"}, "in.mp4"},
        {{"--video=in.mp4"}, "in.mp4"},
        {{"--video=a=b"}, "a=b"},
        {{"--video="}, ""},
        {{"--video", ""}, ""},
        {{"--video", "-"}, "-"},
        {{"--video=-x"}, "-x"},
        {{"--video=--"}, "--"},
        {{"--video", "=x"}, "=x"},
        {{"--video", "h\xc3\xa9"}, "h\xc3\xa9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        std::vector<std::string> args = with_program(c.args);
        // Supplies the other two required options so that parse succeeds; the trailing "--" with
        // nothing after it is accepted.
        args.insert(args.end(), {"--output", "o", "--count", "1", "--"});
        const auto matches = morvel_command().parse(args, no_colour);
        ASSERT_TRUE(matches.has_value()) << matches.error().text;
        EXPECT_EQ(matches->value("video"), c.video);
        EXPECT_EQ(matches->value("output"), "o");
        EXPECT_EQ(matches->value("count"), "1");
        // Asking for a name that was never registered yields no value rather than an error.
        EXPECT_FALSE(matches->value("other").has_value());
    }
}

TEST(ArgumentParser, ProgramNameIsTheLastValidPathComponent) {
    // A trailing "/" or "." is skipped to reach the name. Argv[0] is never parsed as an option, so
    // "--help" becomes the name. A last component of "..", an empty path, "/" alone or an
    // undecodable name all give "morvel".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/usr/local/bin/morvel", "morvel"},
        {"./morvel", "morvel"},
        {"other", "other"},
        {"bin/other/", "other"},
        {"bin/other/.", "other"},
        {"--help", "--help"},
        {"bin/..", "morvel"},
        {"/", "morvel"},
        {"", "morvel"},
        {"bin/oth\xff"
         "er",
         "morvel"},
    };
    for (const auto& [argv0, name] : cases) {
        SCOPED_TRACE(argv0);
        // With only argv[0], parse fails on the missing options; that message is used because its
        // usage line shows the derived name.
        const auto result = morvel_command().parse({argv0}, no_colour);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().text, missing_all(name));
    }
    // An argv with no argv[0] at all also falls back to "morvel".
    const auto empty = morvel_command().parse({}, no_colour);
    ASSERT_FALSE(empty.has_value());
    EXPECT_EQ(empty.error().text, missing_all("morvel"));
}

TEST(ArgumentParser, HelpUsesTheProgramNameAndVersionTheCommandName) {
    const Command command = morvel_command();
    const auto help = command.parse({"./other", "--help"}, no_colour);
    ASSERT_FALSE(help.has_value());
    EXPECT_NE(help.error().text.find("Usage: other --video"), std::string::npos);
    // Version text comes out unstyled even under forced colour, and always names "morvel" rather
    // than the name taken from argv[0].
    const auto version = command.parse({"./other", "--version"}, forced_colour);
    ASSERT_FALSE(version.has_value());
    EXPECT_EQ(version.error().text, version_text);
}

TEST(ArgumentParserColour, StyledTexts) {
    // In each styled error, escape sequences wrap "error:", the quoted argument, the tip label,
    // the usage headings and literals, and "--help" in the hint.
    EXPECT_EQ(refusal({"-h"}, forced_colour).text, styled_help_text);
    EXPECT_EQ(refusal({}, forced_colour).text, styled_missing_all);
    const std::string styled_usage_and_hint =
        "\n\n\x1b[1m\x1b[4mUsage:\x1b[0m \x1b[1mmorvel\x1b[0m \x1b[1m--video\x1b[0m <video> "
        "\x1b[1m--output\x1b[0m <output> \x1b[1m--count\x1b[0m <count>\n\n"
        "For more information, try '\x1b[1m--help\x1b[0m'.\n";
    const std::string error = "\x1b[1m\x1b[31merror:\x1b[0m ";
    EXPECT_EQ(refusal({"--vidoe"}, forced_colour).text,
              error +
                  "unexpected argument '\x1b[33m--vidoe\x1b[0m' found\n\n  \x1b[32mtip:\x1b[0m "
                  "a similar argument exists: '\x1b[32m--video\x1b[0m'" +
                  styled_usage_and_hint);
    EXPECT_EQ(refusal({"--count", "1", "--count", "2"}, forced_colour).text,
              error +
                  "the argument '\x1b[33m--count <count>\x1b[0m' cannot be used multiple times" +
                  styled_usage_and_hint);
    EXPECT_EQ(refusal({"--video"}, forced_colour).text,
              error +
                  "a value is required for '\x1b[33m--video <video>\x1b[0m' but none was "
                  "supplied\n\nFor more information, try '\x1b[1m--help\x1b[0m'.\n");
    EXPECT_EQ(
        refusal({"--video=\xff"}, forced_colour).text,
        error + "invalid UTF-8 was detected in one or more arguments" + styled_usage_and_hint);
}

TEST(ArgumentParserColour, DecidedForTheStreamBeingWritten) {
    // Only stderr is a terminal here, so errors are styled and help on stdout is plain; the second
    // environment reverses this.
    const ColourEnvironment err_terminal{.term = "xterm", .err_is_terminal = true};
    EXPECT_EQ(refusal({"--help"}, err_terminal).text, help_text);
    EXPECT_EQ(refusal({}, err_terminal).text, styled_missing_all);
    const ColourEnvironment out_terminal{.term = "xterm", .out_is_terminal = true};
    EXPECT_EQ(refusal({"--help"}, out_terminal).text, styled_help_text);
    EXPECT_EQ(refusal({}, out_terminal).text, missing_all());
}

TEST(ArgumentParserColour, InvalidValueInTheParsersVoice) {
    const Command command = morvel_command();
    // invalid_value lets code outside the parser report a bad value in the parser's own format:
    // status 2, on the error stream, ending with the hint and no usage line. Under colour, an
    // empty value still gets its pair of escape sequences.
    EXPECT_EQ(command.invalid_value("count", "5x", "invalid digit", no_colour),
              error_request(refused_count("5x", "invalid digit")));
    EXPECT_EQ(command.invalid_value("count", "", "empty value", forced_colour).text,
              "\x1b[1m\x1b[31merror:\x1b[0m invalid value '\x1b[33m\x1b[0m' for '--count <count>': "
              "empty value\n\nFor more information, try '\x1b[1m--help\x1b[0m'.\n");
}

}  // namespace
}  // namespace morvel::test
