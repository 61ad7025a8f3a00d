/*
 * Checks how colour_on decides from a ColourEnvironment, which holds environment values plus
 * whether each output stream is a terminal. Also checks that StyledText renders the same words
 * with or without escape sequences. Each table case names the rule it exercises and runs under
 * SCOPED_TRACE.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal_style.hpp"

namespace morvel::test {
namespace {

TEST(ColourDecision, FirstMatchingRuleDecides) {
    struct Case {
        const char* why;
        ColourEnvironment environment;
        bool on;
    };
    const bool tty = true;
    // The cases bear out this order. A non-empty NO_COLOR turns colour off. Next, a non-empty
    // CLICOLOR_FORCE turns it on, even on a pipe. Then CLICOLOR=0 turns it off. Past those rules
    // only a terminal gets colour: TERM set to anything but dumb, any CLICOLOR, or a set CI. An
    // empty value counts as unset for NO_COLOR and CLICOLOR_FORCE, but as set for TERM, CLICOLOR
    // and CI.
    const std::vector<Case> cases = {
        {"nothing set, a pipe", {}, false},
        {"nothing set, a terminal", {.err_is_terminal = tty}, false},
        {"NO_COLOR beats CLICOLOR_FORCE",
         {.no_color = "1", .clicolor_force = "1", .term = "xterm", .err_is_terminal = tty},
         false},
        {"empty NO_COLOR counts as unset", {.no_color = "", .clicolor_force = "1"}, true},
        {"CLICOLOR_FORCE colours a pipe", {.clicolor_force = "1"}, true},
        {"CLICOLOR_FORCE beats CLICOLOR=0", {.clicolor_force = "1", .clicolor = "0"}, true},
        {"empty CLICOLOR_FORCE counts as unset", {.clicolor_force = ""}, false},
        {"CLICOLOR=0 beats a terminal",
         {.clicolor = "0", .term = "xterm", .err_is_terminal = tty},
         false},
        {"TERM on a pipe", {.term = "xterm"}, false},
        {"TERM on a terminal", {.term = "xterm", .err_is_terminal = tty}, true},
        {"empty TERM is still set", {.term = "", .err_is_terminal = tty}, true},
        {"dumb TERM", {.term = "dumb", .err_is_terminal = tty}, false},
        {"dumb TERM with CLICOLOR",
         {.clicolor = "1", .term = "dumb", .err_is_terminal = tty},
         true},
        {"CLICOLOR set, any value but 0", {.clicolor = "", .err_is_terminal = tty}, true},
        {"CI on a terminal", {.ci = "", .err_is_terminal = tty}, true},
        {"CI on a pipe", {.ci = "true"}, false},
    };
    for (const Case& c : cases) {
        // The table holds no other case name, so this trace is what tells a failing case apart.
        SCOPED_TRACE(c.why);
        EXPECT_EQ(colour_on(c.environment, Stream::err), c.on);
    }
}

TEST(ColourDecision, LooksAtTheTerminalTestOfTheGivenStream) {
    // Only out is a terminal, so the same environment colours out but not err.
    const ColourEnvironment out_only{.term = "xterm", .out_is_terminal = true};
    EXPECT_TRUE(colour_on(out_only, Stream::out));
    EXPECT_FALSE(colour_on(out_only, Stream::err));
}

TEST(StyledText, SamePlainTextWithoutEscapes) {
    // Builds the same content both ways. trim_end drops the trailing spaces and newlines, so both
    // outputs end on the last styled span. With colour, each styled span opens its own codes and
    // closes with a reset, and plain text gets no codes.
    const auto build = [](bool colour) {
        StyledText text(colour);
        text.styled(Style::heading, "H").plain(" p ").styled(Style::error, "E");
        text.styled(Style::literal, "L").styled(Style::invalid, "I").styled(Style::valid, "V");
        text.plain("  \n\n");
        text.trim_end();
        return text.take();
    };
    EXPECT_EQ(build(false), "H p ELIV");
    EXPECT_EQ(build(true),
              "\x1b[1m\x1b[4mH\x1b[0m p \x1b[1m\x1b[31mE\x1b[0m\x1b[1mL\x1b[0m\x1b[33mI\x1b[0m"
              "\x1b[32mV\x1b[0m");
}

}  // namespace
}  // namespace morvel::test
