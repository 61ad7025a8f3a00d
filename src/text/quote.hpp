// Quoted text as the final report writes it: double quotes around the text,
// with backslash escapes for quotes, controls and non-printable characters.
#pragma once

#include <string>
#include <string_view>

namespace morvel {

// Appends `text` (UTF-8; ill-formed bytes read as U+FFFD) as a quoted text.
void append_quoted(std::string& out, std::string_view text);
// With a std::string argument, call it as morvel::quoted: otherwise
// argument-dependent lookup may pick std::quoted from <iomanip>.
std::string quoted(std::string_view text);

}  // namespace morvel
