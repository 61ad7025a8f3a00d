// Damage done to good media, to make inputs nobody planned for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace morvel::test {

// The first `length` bytes of `bytes`.
std::string truncated(const std::string& bytes, std::size_t length);
// `bytes` with `flips` bits inverted at places drawn from `seed`.
std::string bit_flipped(std::string bytes, std::uint32_t seed, int flips);

}  // namespace morvel::test
