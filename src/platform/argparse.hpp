// A small command-line parser for commands whose options are all required
// and take one text value each, plus the built-in help and version flags.
// A parse returns either the matched values or what the caller should
// print and exit with; it never prints or exits itself.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal_style.hpp"

namespace morvel::argparse {

// The text to write to `stream`, and the status to end the process with.
struct ExitRequest {
    int status = 0;
    Stream stream = Stream::out;
    std::string text;

    bool operator==(const ExitRequest&) const = default;
};

class Matches {
public:
    // The value given for the option `id`; every declared option has one.
    std::optional<std::string_view> value(std::string_view id) const;

private:
    friend class Command;
    std::vector<std::pair<std::string, std::string>> values_;
};

class Command {
public:
    Command(std::string name, std::string version, std::string about);

    // Adds the required option `--<id> <id>`, taking exactly one value.
    Command& option(std::string id);

    // `args` is the whole argument list as received, program path first.
    std::expected<Matches, ExitRequest> parse(const std::vector<std::string>& args,
                                              const ColourEnvironment& environment) const;

    // Refuses a value that the caller's own conversion of option `id`
    // rejected, in the same voice as the parser's errors.
    ExitRequest invalid_value(std::string_view id, std::string_view value, std::string_view reason,
                              const ColourEnvironment& environment) const;

private:
    class Parse;

    std::string name_;
    std::string version_;
    std::string about_;
    std::vector<std::string> options_;
};

}  // namespace morvel::argparse
