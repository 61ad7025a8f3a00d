// UTF-8 helpers shared by the command line, the error report and probing.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace morvel::utf8 {

inline constexpr char32_t replacement = 0xFFFD;

// One step of decoding: the code point at the start of `text` and how many
// bytes it took. An ill-formed sequence yields U+FFFD and the length of its
// maximal ill-formed subpart (never 0 for non-empty input).
struct Decoded {
    char32_t code_point;
    std::size_t length;
    bool valid;
};
Decoded decode_one(std::string_view text);

bool is_valid(std::string_view text);

// Copies `text`, replacing each maximal ill-formed subpart with U+FFFD.
std::string lossy(std::string_view text);

// Appends the UTF-8 form of `code_point`.
void append(std::string& out, char32_t code_point);

}  // namespace morvel::utf8
