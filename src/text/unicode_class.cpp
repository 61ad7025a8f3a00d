#include "text/unicode_class.hpp"

#include <algorithm>
#include <iterator>

#include "text/unicode_tables.hpp"

namespace morvel::unicode {

bool needs_code_point_escape(char32_t code_point) {
    const auto ranges = escaped_ranges();
    // The first range that starts after the code point; the one before it
    // is the only one that can hold it.
    const auto after =
        std::upper_bound(ranges.begin(), ranges.end(), code_point,
                         [](char32_t cp, const CodePointRange& range) { return cp < range.first; });
    return after != ranges.begin() && code_point <= std::prev(after)->last;
}

}  // namespace morvel::unicode
