#include "png/huffman.hpp"

#include <algorithm>
#include <array>
#include <cstddef>

namespace morvel {

namespace {

constexpr unsigned longest_supported = 15;
constexpr std::size_t most_symbols = 288;

// Moffat and Katajainen's in-place computation of minimum-redundancy code
// lengths: `a` holds the weights in ascending order and afterwards the code
// lengths, the longest first.
void minimum_redundancy_lengths(std::uint32_t* a, int n) {
    if (n == 1) {
        a[0] = 1;
        return;
    }
    a[0] += a[1];
    int root = 0;
    int leaf = 2;
    for (int next = 1; next < n - 1; ++next) {
        if (leaf >= n || a[root] < a[leaf]) {
            a[next] = a[root];
            a[root++] = static_cast<std::uint32_t>(next);
        } else {
            a[next] = a[leaf++];
        }
        if (leaf >= n || (root < next && a[root] < a[leaf])) {
            a[next] += a[root];
            a[root++] = static_cast<std::uint32_t>(next);
        } else {
            a[next] += a[leaf++];
        }
    }
    a[n - 2] = 0;
    for (int next = n - 3; next >= 0; --next) a[next] = a[a[next]] + 1;
    int available = 1;
    int used = 0;
    std::uint32_t depth = 0;
    root = n - 2;
    int next = n - 1;
    while (available > 0) {
        while (root >= 0 && a[root] == depth) {
            ++used;
            --root;
        }
        while (available > used) {
            a[next--] = depth;
            --available;
        }
        available = 2 * used;
        ++depth;
        used = 0;
    }
}

// The 16 bits of `value` in reverse order, by swapping ever smaller halves.
unsigned reversed_16(unsigned value) {
    value = (value & 0x00FF) << 8 | (value & 0xFF00) >> 8;
    value = (value & 0x0F0F) << 4 | (value & 0xF0F0) >> 4;
    value = (value & 0x3333) << 2 | (value & 0xCCCC) >> 2;
    return (value & 0x5555) << 1 | (value & 0xAAAA) >> 1;
}

}  // namespace

void huffman_code_lengths(std::span<const std::uint32_t> counts, unsigned max_length,
                          std::span<std::uint8_t> lengths) {
    std::fill(lengths.begin(), lengths.end(), std::uint8_t{0});
    // Weight above symbol in one integer: one plain sort orders by weight,
    // then by symbol.
    std::array<std::uint64_t, most_symbols> seen;
    const auto symbol_of = [](std::uint64_t key) { return static_cast<std::size_t>(key & 0xFFFF); };
    int n = 0;
    for (std::size_t s = 0; s < counts.size(); ++s) {
        if (counts[s] != 0) seen[n++] = std::uint64_t{counts[s]} << 16 | s;
    }
    if (n < 2) {
        const std::size_t first = n == 1 ? symbol_of(seen[0]) : 0;
        const std::size_t second = first + 1 < lengths.size() ? first + 1 : first - 1;
        lengths[first] = 1;
        lengths[second] = 1;
        return;
    }
    std::sort(seen.begin(), seen.begin() + n);
    std::array<std::uint32_t, most_symbols> a;
    for (int i = 0; i < n; ++i) a[i] = static_cast<std::uint32_t>(seen[i] >> 16);
    minimum_redundancy_lengths(a.data(), n);

    // How many codes of each length; longer ones than allowed move up to the
    // limit, then codes are lengthened until the lengths form a code again.
    std::array<int, most_symbols + 1> of_length{};
    for (int i = 0; i < n; ++i) ++of_length[a[i]];
    for (std::size_t l = max_length + 1; l < of_length.size(); ++l) {
        of_length[max_length] += of_length[l];
        of_length[l] = 0;
    }
    std::uint32_t kraft = 0;
    for (unsigned l = 1; l <= max_length; ++l) {
        kraft += static_cast<std::uint32_t>(of_length[l]) << (max_length - l);
    }
    while (kraft > (1u << max_length)) {
        --of_length[max_length];
        for (unsigned l = max_length - 1; l > 0; --l) {
            if (of_length[l] != 0) {
                --of_length[l];
                of_length[l + 1] += 2;
                break;
            }
        }
        --kraft;
    }
    // The rarest symbols take the longest codes.
    int i = 0;
    for (unsigned l = max_length; l > 0; --l) {
        for (int k = 0; k < of_length[l]; ++k) {
            lengths[symbol_of(seen[i++])] = static_cast<std::uint8_t>(l);
        }
    }
}

void huffman_codes(std::span<const std::uint8_t> lengths, std::span<std::uint16_t> codes) {
    std::array<unsigned, longest_supported + 1> of_length{};
    for (const std::uint8_t l : lengths) ++of_length[l];
    of_length[0] = 0;
    std::array<unsigned, longest_supported + 1> next{};
    unsigned code = 0;
    for (unsigned l = 1; l <= longest_supported; ++l) {
        code = (code + of_length[l - 1]) << 1;
        next[l] = code;
    }
    for (std::size_t s = 0; s < lengths.size(); ++s) {
        const unsigned l = lengths[s];
        if (l == 0) {
            codes[s] = 0;
            continue;
        }
        codes[s] = static_cast<std::uint16_t>(reversed_16(next[l]++) >> (16 - l));
    }
}

}  // namespace morvel
