/*
 * Prints a failed fuzz property's text to stderr, then aborts. A property that holds returns at
 * once and prints nothing.
 */
#include "support/check.hpp"

#include <cstdio>
#include <cstdlib>

namespace morvel::fuzz {

void require(bool holds, std::string_view property) {
    if (holds) return;
    std::fprintf(stderr, "fuzz property failed: %.*s\n", static_cast<int>(property.size()),
                 property.data());
    std::abort();
}

}  // namespace morvel::fuzz
