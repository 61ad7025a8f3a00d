/*
 * Decides from environment variables and terminal tests whether a stream gets ANSI colour. It also
 * builds text in which styled pieces are wrapped in SGR escapes and a reset only when colour is
 * on.
 */
#include "platform/terminal_style.hpp"

#include <unistd.h>

#include <cstdlib>

namespace morvel {

namespace {

std::optional<std::string> variable(const char* name) {
    const char* value = std::getenv(name);
    // An unset variable stays distinct from an empty one, because colour_on treats them
    // differently.
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

bool set_and_not_empty(const std::optional<std::string>& value) { return value && !value->empty(); }

// Effect codes first, then the colour code, each its own sequence.
std::string_view escapes(Style style) {
    switch (style) {
        case Style::heading: return "\x1b[1m\x1b[4m";
        case Style::error: return "\x1b[1m\x1b[31m";
        case Style::literal: return "\x1b[1m";
        case Style::invalid: return "\x1b[33m";
        case Style::valid: return "\x1b[32m";
    }
    return "";
}

constexpr std::string_view reset = "\x1b[0m";

}  // namespace

ColourEnvironment ColourEnvironment::of_process() {
    return {
        .no_color = variable("NO_COLOR"),
        .clicolor_force = variable("CLICOLOR_FORCE"),
        .clicolor = variable("CLICOLOR"),
        .term = variable("TERM"),
        .ci = variable("CI"),
        .out_is_terminal = isatty(STDOUT_FILENO) == 1,
        .err_is_terminal = isatty(STDERR_FILENO) == 1,
    };
}

bool colour_on(const ColourEnvironment& environment, Stream stream) {
    // The tests run in precedence order. A non-empty NO_COLOR turns colour off, then a non-empty
    // CLICOLOR_FORCE turns it on, then CLICOLOR "0" turns it off. A stream that is not a terminal
    // is off. A TERM other than "dumb" turns it on; otherwise colour is on only when CLICOLOR or
    // CI is set, even if empty. For example, a terminal with TERM unset and CI="" gets colour.
    if (set_and_not_empty(environment.no_color)) return false;
    if (set_and_not_empty(environment.clicolor_force)) return true;
    // Comparing an unset optional with "0" is false, so an unset CLICOLOR falls through.
    if (environment.clicolor == "0") return false;
    const bool terminal =
        stream == Stream::out ? environment.out_is_terminal : environment.err_is_terminal;
    if (!terminal) return false;
    if (environment.term && *environment.term != "dumb") return true;
    return environment.clicolor.has_value() || environment.ci.has_value();
}

StyledText& StyledText::plain(std::string_view piece) {
    text_ += piece;
    return *this;
}

StyledText& StyledText::styled(Style style, std::string_view piece) {
    if (!colour_) return plain(piece);
    text_ += escapes(style);
    text_ += piece;
    text_ += reset;
    return *this;
}

void StyledText::trim_end() {
    const std::size_t end = text_.find_last_not_of(" \n");
    // Text made only of blanks and line feeds gives npos, and the whole text is erased.
    text_.erase(end == std::string::npos ? 0 : end + 1);
}

}  // namespace morvel
