#include "platform/unicode_class.hpp"

namespace morvel::unicode {

// Placeholder until the generated Unicode 16.0 tables land: escapes nothing
// beyond ASCII.
bool needs_code_point_escape(char32_t /*code_point*/) { return false; }

}  // namespace morvel::unicode
