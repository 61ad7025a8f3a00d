// The texts the command line must print, byte for byte, shared by the unit
// tests and the tests that run the binary.
#pragma once

#include <string>

namespace morvel::test {

inline const std::string help_text =
    "Generates preview screenshots from a video.\n"
    "\n"
    "Usage: morvel --video <video> --output <output> --count <count>\n"
    "\n"
    "Options:\n"
    "      --video <video>    \n"
    "      --output <output>  \n"
    "      --count <count>    \n"
    "  -h, --help             Print help\n"
    "  -V, --version          Print version\n";

inline const std::string styled_help_text =
    "Generates preview screenshots from a video.\n"
    "\n"
    "\x1b[1m\x1b[4mUsage:\x1b[0m \x1b[1mmorvel\x1b[0m \x1b[1m--video\x1b[0m <video> "
    "\x1b[1m--output\x1b[0m <output> \x1b[1m--count\x1b[0m <count>\n"
    "\n"
    "\x1b[1m\x1b[4mOptions:\x1b[0m\n"
    "      \x1b[1m--video\x1b[0m <video>    \n"
    "      \x1b[1m--output\x1b[0m <output>  \n"
    "      \x1b[1m--count\x1b[0m <count>    \n"
    "  \x1b[1m-h\x1b[0m, \x1b[1m--help\x1b[0m             Print help\n"
    "  \x1b[1m-V\x1b[0m, \x1b[1m--version\x1b[0m          Print version\n";

inline const std::string version_text = "morvel " MORVEL_VERSION "\n";

inline const std::string closing_hint = "\n\nFor more information, try '--help'.\n";

inline std::string usage_and_hint(const std::string& program = "morvel") {
    return "\n\nUsage: " + program + " --video <video> --output <output> --count <count>" +
           closing_hint;
}

inline std::string missing_all(const std::string& program = "morvel") {
    return "error: the following required arguments were not provided:\n"
           "  --video <video>\n"
           "  --output <output>\n"
           "  --count <count>" +
           usage_and_hint(program);
}

inline const std::string styled_missing_all =
    "\x1b[1m\x1b[31merror:\x1b[0m the following required arguments were not provided:\n"
    "  \x1b[32m--video <video>\x1b[0m\n"
    "  \x1b[32m--output <output>\x1b[0m\n"
    "  \x1b[32m--count <count>\x1b[0m\n"
    "\n"
    "\x1b[1m\x1b[4mUsage:\x1b[0m \x1b[1mmorvel\x1b[0m \x1b[1m--video\x1b[0m <video> "
    "\x1b[1m--output\x1b[0m <output> \x1b[1m--count\x1b[0m <count>\n"
    "\n"
    "For more information, try '\x1b[1m--help\x1b[0m'.\n";

inline std::string refused_count(const std::string& value, const std::string& reason) {
    return "error: invalid value '" + value + "' for '--count <count>': " + reason + closing_hint;
}

}  // namespace morvel::test
