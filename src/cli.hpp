// The command-line stage: turns the process arguments into Args, or ends
// the process with the parser's text (help, version or an error).
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "platform/argparse.hpp"
#include "platform/terminal_style.hpp"

namespace morvel {

struct Args {
    std::string video;
    std::string output;
    std::uint64_t count = 0;
};

enum class CountError : std::uint8_t { empty, invalid_digit, too_large };

// An unsigned decimal count: one optional leading "+", then digits only.
std::expected<std::uint64_t, CountError> parse_count(std::string_view text);

// The whole stage without side effects: `args` is the argument list,
// program path first.
std::expected<Args, argparse::ExitRequest> read_arguments(const std::vector<std::string>& args,
                                                          const ColourEnvironment& environment);

// The process entry hands its arguments over before anything else runs.
void hold_process_arguments(int argc, char** argv);

// Reads the held arguments; on help, version or any refusal it writes the
// text and ends the process, so it returns only a complete Args.
Args parse_arguments();

}  // namespace morvel
