// What a fuzz target does when a property fails: say which and abort, so
// that libFuzzer keeps the input as a crash.
#pragma once

#include <string_view>

namespace morvel::fuzz {

void require(bool holds, std::string_view property);

}  // namespace morvel::fuzz
