// The command-line stage on arbitrary argument lists, and the count rule on
// arbitrary texts: no crash, and every outcome is one the binary can print.
#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli.hpp"
#include "support/check.hpp"
#include "text/utf8.hpp"

namespace {

using morvel::fuzz::require;

// Process arguments cannot hold a NUL byte, so NUL separates them.
std::vector<std::string> split_on_nul(std::string_view bytes) {
    std::vector<std::string> args;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = bytes.find('\0', start);
        args.emplace_back(bytes.substr(start, end - start));
        if (end == std::string_view::npos) return args;
        start = end + 1;
    }
}

// The count rule restated through std::from_chars: an optional "+", then
// digits; an overflow among the leading digits wins over a later non-digit.
std::expected<std::uint64_t, morvel::CountError> reference_count(std::string_view text) {
    using morvel::CountError;
    if (text.empty()) return std::unexpected(CountError::empty);
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::unexpected(CountError::invalid_digit);
    const auto digit_end =
        std::find_if(text.begin(), text.end(), [](char c) { return c < '0' || c > '9'; });
    const std::string_view digits(text.begin(), digit_end);
    std::uint64_t value = 0;
    const auto parsed = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (parsed.ec == std::errc::result_out_of_range) return std::unexpected(CountError::too_large);
    if (digit_end != text.end()) return std::unexpected(CountError::invalid_digit);
    return value;
}

void check_outcome(const std::expected<morvel::Args, morvel::argparse::ExitRequest>& outcome) {
    if (outcome) {
        require(morvel::utf8::is_valid(outcome->video), "video text is UTF-8");
        require(morvel::utf8::is_valid(outcome->output), "output text is UTF-8");
        return;
    }
    const morvel::argparse::ExitRequest& request = outcome.error();
    require(request.status == 0 || request.status == 2, "the stage exits with 0 or 2");
    require((request.status == 0) == (request.stream == morvel::Stream::out),
            "help and version go to standard output, refusals to standard error");
    require(!request.text.empty(), "the stage always prints something");
    require(morvel::utf8::is_valid(request.text), "the printed text is UTF-8");
}

// Drops every SGR sequence (ESC, "[", parameters, "m").
std::string without_sgr(std::string_view text) {
    std::string out;
    while (!text.empty()) {
        if (text.starts_with("\x1b[")) {
            const std::size_t end = text.find_first_not_of("0123456789;", 2);
            if (end != std::string_view::npos && text[end] == 'm') {
                text.remove_prefix(end + 1);
                continue;
            }
        }
        out += text.front();
        text.remove_prefix(1);
    }
    return out;
}

// Colour only adds styling: the outcome and the plain text stay the same.
void check_same_with_colour(
    const std::expected<morvel::Args, morvel::argparse::ExitRequest>& plain,
    const std::expected<morvel::Args, morvel::argparse::ExitRequest>& coloured) {
    require(plain.has_value() == coloured.has_value(), "colour does not change the outcome");
    if (plain) return;
    require(plain.error().status == coloured.error().status &&
                plain.error().stream == coloured.error().stream,
            "colour does not change the status or the stream");
    require(without_sgr(plain.error().text) == without_sgr(coloured.error().text),
            "colour does not change the text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    require(morvel::parse_count(bytes) == reference_count(bytes), "count rule");

    const std::vector<std::string> args = split_on_nul(bytes);
    const auto plain = morvel::read_arguments(args, morvel::ColourEnvironment{});
    check_outcome(plain);
    morvel::ColourEnvironment forced{};
    forced.clicolor_force = "1";
    check_same_with_colour(plain, morvel::read_arguments(args, forced));
    return 0;
}
