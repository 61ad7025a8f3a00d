/*
 * Two damage helpers: truncated keeps a prefix of the bytes, and bit_flipped inverts bits at
 * places drawn from an mt19937 seeded with the given seed, so the same seed always gives the same
 * damage.
 */
#include "damage.hpp"

#include <random>

namespace morvel::test {

std::string truncated(const std::string& bytes, std::size_t length) {
    return bytes.substr(0, length);
}

std::string bit_flipped(std::string bytes, std::uint32_t seed, int flips) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::size_t> place(0, bytes.size() * 8 - 1);
    for (int i = 0; i < flips; ++i) {
        const std::size_t bit = place(random);
        bytes[bit / 8] = static_cast<char>(bytes[bit / 8] ^ (1 << (bit % 8)));
    }
    return bytes;
}

}  // namespace morvel::test
