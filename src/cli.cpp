/*
 * Defines the morvel command with its three value options and turns a successful parse into Args.
 * read_arguments parses through argparse, then checks the count with parse_count and reports a bad
 * count with the command's own invalid_value text. hold_process_arguments must run before
 * parse_arguments, which copies the held argv and ends the process through exit_with on any
 * ExitRequest.
 */
#include "cli.hpp"

#include <cstdio>
#include <cstdlib>
#include <limits>

namespace morvel {

namespace {

// Until hold_process_arguments runs, parse_arguments sees an empty argument list.
int held_argc = 0;
char** held_argv = nullptr;

argparse::Command command_definition() {
    argparse::Command command("morvel", MORVEL_VERSION,
                              "Generates preview screenshots from a video.");
    // This order is the order of the usage line, the help rows and the missing-options list.
    command.option("video").option("output").option("count");
    return command;
}

std::string_view count_error_reason(CountError error) {
    switch (error) {
        case CountError::empty: return "empty value";
        case CountError::invalid_digit: return "invalid digit";
        case CountError::too_large:
            return "number too large (the largest count is 18446744073709551615)";
    }
    // Reached only for a value outside the three enumerators.
    return "";
}

// Failures to write are ignored: the status says what happened.
[[noreturn]] void exit_with(const argparse::ExitRequest& request) {
    std::FILE* stream = request.stream == Stream::out ? stdout : stderr;
    std::fwrite(request.text.data(), 1, request.text.size(), stream);
    std::fflush(stream);
    std::exit(request.status);
}

}  // namespace

std::expected<std::uint64_t, CountError> parse_count(std::string_view text) {
    if (text.empty()) return std::unexpected(CountError::empty);
    // A lone sign counts as a bad digit, not as empty. "-5" fails on '-' in the loop, and "++1"
    // fails on the second '+'.
    if (text == "+" || text == "-") return std::unexpected(CountError::invalid_digit);
    if (text.starts_with('+')) text.remove_prefix(1);
    constexpr std::uint64_t largest = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::unexpected(CountError::invalid_digit);
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // The overflow check runs before the multiply. With value 1844674407370955161, digit 5
        // still fits and gives the maximum, but digit 6 does not, because (max - 6) / 10 is one
        // less.
        if (value > (largest - digit) / 10) return std::unexpected(CountError::too_large);
        value = value * 10 + digit;
    }
    return value;
}

std::expected<Args, argparse::ExitRequest> read_arguments(const std::vector<std::string>& args,
                                                          const ColourEnvironment& environment) {
    const argparse::Command command = command_definition();
    auto matches = command.parse(args, environment);
    if (!matches) return std::unexpected(std::move(matches.error()));
    // Parsing succeeded, so every option has a value and this dereference holds.
    const std::string_view count_text = *matches->value("count");
    const auto count = parse_count(count_text);
    if (!count) {
        return std::unexpected(command.invalid_value(
            "count", count_text, count_error_reason(count.error()), environment));
    }
    return Args{std::string(*matches->value("video")), std::string(*matches->value("output")),
                *count};
}

void hold_process_arguments(int argc, char** argv) {
    held_argc = argc;
    held_argv = argv;
}

Args parse_arguments() {
    // argc entries, program path first.
    const std::vector<std::string> args(held_argv, held_argv + held_argc);
    auto args_or_exit = read_arguments(args, ColourEnvironment::of_process());
    if (!args_or_exit) exit_with(args_or_exit.error());
    return std::move(*args_or_exit);
}

}  // namespace morvel
