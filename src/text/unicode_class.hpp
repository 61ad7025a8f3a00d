// Unicode 16.0 character classes needed by quoted text.
#pragma once

namespace morvel::unicode {

// Grapheme_Extend, or a general category that is not printable (Zs other
// than U+0020, Zl, Zp, Cc, Cf, Cs, Co, Cn): written as a code-point escape.
bool needs_code_point_escape(char32_t code_point);

}  // namespace morvel::unicode
