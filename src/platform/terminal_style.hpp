// Colouring of the command-line parser's texts: whether a stream gets
// colour, and text built from plain and styled pieces.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace morvel {

enum class Stream : std::uint8_t { out, err };

// Everything the colour decision looks at, gathered up front so that the
// decision (and the parser built on it) can run without a real process.
struct ColourEnvironment {
    std::optional<std::string> no_color{};
    std::optional<std::string> clicolor_force{};
    std::optional<std::string> clicolor{};
    std::optional<std::string> term{};
    std::optional<std::string> ci{};
    bool out_is_terminal = false;
    bool err_is_terminal = false;

    // The variables and terminal tests of this process.
    static ColourEnvironment of_process();
};

bool colour_on(const ColourEnvironment& environment, Stream stream);

enum class Style : std::uint8_t {
    heading,  // bold, underlined
    error,    // bold, red
    literal,  // bold
    invalid,  // yellow
    valid,    // green
};

// Appends pieces to one text; styled pieces carry SGR escapes only when
// colour is on, so the plain text is the same either way.
class StyledText {
public:
    explicit StyledText(bool colour) : colour_(colour) {}

    StyledText& plain(std::string_view piece);
    StyledText& styled(Style style, std::string_view piece);
    // Drops trailing blanks and line feeds.
    void trim_end();

    const std::string& text() const { return text_; }
    std::string take() { return std::move(text_); }

private:
    bool colour_;
    std::string text_;
};

}  // namespace morvel
