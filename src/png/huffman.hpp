// Length-limited canonical Huffman codes, as deflate's dynamic blocks use
// them.
#pragma once

#include <cstdint>
#include <span>

namespace morvel {

// Code lengths for symbols seen `counts[s]` times: 0 for unseen symbols,
// none above `max_length` (at most 15), and always a complete code, so
// that every decoder accepts it: with fewer than two symbols seen, the
// seen one (or symbol 0) and the next get length 1.
void huffman_code_lengths(std::span<const std::uint32_t> counts, unsigned max_length,
                          std::span<std::uint8_t> lengths);

// The canonical codes of `lengths`, bit-reversed, since deflate writes
// codes from their first bit but packs bits from the least significant.
void huffman_codes(std::span<const std::uint8_t> lengths, std::span<std::uint16_t> codes);

}  // namespace morvel
