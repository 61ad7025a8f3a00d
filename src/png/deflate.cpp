#include "png/deflate.hpp"

#include <algorithm>
#include <array>

#include "png/byte_order.hpp"
#include "png/checksums.hpp"
#include "png/huffman.hpp"
#include "png/simd.hpp"

#if MORVEL_X86_SIMD
#include <emmintrin.h>
#endif

namespace morvel {

namespace {

constexpr std::size_t literal_symbols = 286;  // 256 bytes, end of block, 29 lengths
constexpr unsigned end_of_block = 256;
constexpr std::size_t longest_copy = 258;
constexpr std::size_t shortest_copy = 3;
// Codes of at most 12 bits let four literals share one 64-bit store.
constexpr unsigned literal_code_max = 12;
constexpr unsigned code_length_code_max = 7;
// Distance 1 (code 0) is the only one used; code 1 is declared beside it so
// that the distance code is complete, which every decoder takes.
constexpr unsigned distance_codes = 2;
constexpr unsigned distance_code_bits = 1;

struct LengthCode {
    std::uint16_t symbol;  // 257 to 285
    std::uint8_t extra_bits;
    std::uint16_t base;
};

// RFC 1951 3.2.5: the symbol, extra bits and base of every copy length.
constexpr std::array<LengthCode, longest_copy + 1> length_codes = [] {
    constexpr std::uint16_t bases[29] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                         15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                         67, 83, 99, 115, 131, 163, 195, 227, 258};
    constexpr std::uint8_t extra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                        2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    std::array<LengthCode, longest_copy + 1> table{};
    for (std::size_t length = shortest_copy; length <= longest_copy; ++length) {
        std::size_t code = 0;
        while (code + 1 < 29 && bases[code + 1] <= length) ++code;
        table[length] = {static_cast<std::uint16_t>(257 + code), extra[code], bases[code]};
    }
    return table;
}();

// The order in which a dynamic block lists the code-length code's lengths.
constexpr std::uint8_t code_length_order[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                11, 4,  12, 3, 13, 2, 14, 1, 15};

using Run = DeflateWriter::Run;

#if MORVEL_X86_SIMD

// SSE2, which every x86-64 processor has: 16 bytes a compare.

// Where the run of `byte` from data[from] on ends, at most at n.
std::size_t run_end(const std::uint8_t* data, std::size_t n, std::size_t from, std::uint8_t byte) {
    const __m128i repeated = _mm_set1_epi8(static_cast<char>(byte));
    const auto differ = [&](std::size_t at) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
        return ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, repeated))) & 0xFFFF;
    };
    std::size_t i = from;
    // Flat areas make runs of thousands of bytes: 64 at a time.
    for (; i + 64 <= n; i += 64) {
        const std::uint64_t mismatch =
            std::uint64_t{differ(i)} | std::uint64_t{differ(i + 16)} << 16 |
            std::uint64_t{differ(i + 32)} << 32 | std::uint64_t{differ(i + 48)} << 48;
        if (mismatch != 0) return i + static_cast<std::size_t>(__builtin_ctzll(mismatch));
    }
    for (; i + 16 <= n; i += 16) {
        if (const unsigned mismatch = differ(i); mismatch != 0) {
            return i + static_cast<std::size_t>(__builtin_ctz(mismatch));
        }
    }
    while (i < n && data[i] == byte) ++i;
    return i;
}

// Bit k says whether at[k] equals at[k - 1], for k from 0 to 31.
std::uint32_t same_as_before(const std::uint8_t* at) {
    const auto bytes = [&](std::ptrdiff_t offset) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + offset));
    };
    const auto same = [&](std::ptrdiff_t offset) {
        return static_cast<std::uint32_t>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(bytes(offset), bytes(offset - 1))));
    };
    return same(0) | same(16) << 16;
}

#else

// Portable: eight bytes a word, in plain integer arithmetic.

// Bit k says whether byte k of `word` is zero. The top bit of each zero
// byte is set without carries between bytes; the multiplier then moves the
// eight top bits into the top byte, no two of its products overlapping.
unsigned zero_byte_mask(std::uint64_t word) {
    constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7F;
    const std::uint64_t zeros = ~(((word & low7) + low7) | word | low7);
    return static_cast<unsigned>((zeros * 0x0002040810204081) >> 56);
}

// Where the run of `byte` from data[from] on ends, at most at n.
std::size_t run_end(const std::uint8_t* data, std::size_t n, std::size_t from, std::uint8_t byte) {
    const std::uint64_t repeated = std::uint64_t{0x0101010101010101} * byte;
    std::size_t i = from;
    // Flat areas make runs of thousands of bytes: 64 at a time, up to the
    // block that holds the end.
    for (; i + 64 <= n; i += 64) {
        std::uint64_t differ = 0;
        for (std::size_t k = 0; k < 64; k += 8) differ |= load_u64_le(data + i + k) ^ repeated;
        if (differ != 0) break;
    }
    for (; i + 8 <= n; i += 8) {
        if (const std::uint64_t differ = load_u64_le(data + i) ^ repeated; differ != 0) {
            return i + static_cast<std::size_t>(__builtin_ctzll(differ)) / 8;
        }
    }
    while (i < n && data[i] == byte) ++i;
    return i;
}

// Bit k says whether at[k] equals at[k - 1], for k from 0 to 31.
std::uint32_t same_as_before(const std::uint8_t* at) {
    std::uint32_t same = 0;
    for (unsigned k = 0; k < 32; k += 8) {
        same |= std::uint32_t{zero_byte_mask(load_u64_le(at + k) ^ load_u64_le(at + k - 1))} << k;
    }
    return same;
}

#endif

// Whether data[i] to data[i + min_run - 1] all equal data[i - 1].
bool run_starts_at(const std::uint8_t* data, std::size_t n, std::size_t i) {
    if (i == 0 || i + DeflateWriter::min_run > n) return false;
    for (std::size_t k = 0; k < DeflateWriter::min_run; ++k) {
        if (data[i + k] != data[i - 1]) return false;
    }
    return true;
}

// The first run in data[from, n): at least min_run bytes from `start` on,
// each equal to the byte before `start` (for a start of 0, `before`, which
// is -1 when there is none). start == n when there is no run.
Run find_run(const std::uint8_t* data, std::size_t n, std::size_t from, int before) {
    constexpr unsigned window = DeflateWriter::min_run;
    static_assert(window == 8, "the run test below doubles up to 8");
    std::size_t i = from;
    if (i == 0) {
        if (before >= 0 && n > 0 && data[0] == before) {
            const std::size_t end = run_end(data, n, 0, data[0]);
            if (end >= window) return {0, end};
        }
        i = 1;
    }
    // 16 starts at a time: bit k of `same` says whether byte i + k equals the
    // one before it, and a run starts where `window` such bits follow.
    for (; i + 32 <= n; i += 16) {
        // Runs of 2, 4, then 8 such bits, by doubling.
        const std::uint32_t same = same_as_before(data + i);
        std::uint32_t starts = same & same >> 1;
        starts &= starts >> 2;
        starts &= starts >> 4;
        starts &= 0xFFFF;
        if (starts != 0) {
            const std::size_t start = i + static_cast<std::size_t>(__builtin_ctz(starts));
            return {start, run_end(data, n, start, data[start - 1]) - start};
        }
    }
    for (; i < n; ++i) {
        if (run_starts_at(data, n, i)) return {i, run_end(data, n, i, data[i - 1]) - i};
    }
    return {n, 0};
}

// Calls `copy(length)` for the copies that make up a run: 258 bytes at a
// time, the last two shortened so that none is below 3.
template <class Copy>
void for_each_copy(std::size_t length, Copy copy) {
    while (length > 0) {
        std::size_t piece = std::min(length, longest_copy);
        if (length - piece != 0 && length - piece < shortest_copy) piece = length - shortest_copy;
        copy(piece);
        length -= piece;
    }
}

// Calls `literals(begin, end)` and `run(run)` for the piece in order, from
// the runs in `known` and, unless they are all, from a search after them.
template <class Literals, class RunOf>
void for_each_token(std::span<const std::uint8_t> piece, int before, std::span<const Run> known,
                    bool all_known, Literals literals, RunOf run) {
    std::size_t at = 0;
    for (const Run& next : known) {
        if (next.start > at) literals(at, next.start);
        run(next);
        at = next.start + next.length;
    }
    while (at < piece.size()) {
        const Run next =
            all_known ? Run{piece.size(), 0} : find_run(piece.data(), piece.size(), at, before);
        if (next.start > at) literals(at, next.start);
        if (next.start == piece.size()) break;
        run(next);
        at = next.start + next.length;
    }
}

// Byte counts in four tables, so that neighbouring equal bytes do not wait
// on each other's increments.
class ByteCounts {
public:
    void add(const std::uint8_t* bytes, std::size_t size) {
        std::size_t i = 0;
        for (; i + 4 <= size; i += 4) {
            ++partial_[0][bytes[i]];
            ++partial_[1][bytes[i + 1]];
            ++partial_[2][bytes[i + 2]];
            ++partial_[3][bytes[i + 3]];
        }
        for (; i < size; ++i) ++partial_[0][bytes[i]];
    }

    void sum_into(std::uint32_t* counts) const {
        for (std::size_t b = 0; b < 256; ++b) {
            counts[b] = partial_[0][b] + partial_[1][b] + partial_[2][b] + partial_[3][b];
        }
    }

private:
    std::array<std::array<std::uint32_t, 256>, 4> partial_{};
};

// What the piece's dynamic block holds, counted before it is written.
struct PieceCounts {
    std::array<std::uint32_t, literal_symbols> symbols{};
    std::uint64_t extra_bits = 0;
    std::uint64_t copies = 0;
    std::size_t runs = 0;
};

// Counts the piece's symbols, keeping the first runs found in `kept`.
PieceCounts count_piece(std::span<const std::uint8_t> piece, int before, std::span<Run> kept) {
    PieceCounts counts;
    ByteCounts literals;
    for_each_token(
        piece, before, {}, false,
        [&](std::size_t begin, std::size_t end) {
            literals.add(piece.data() + begin, end - begin);
        },
        [&](const Run& run) {
            if (counts.runs < kept.size()) kept[counts.runs] = run;
            ++counts.runs;
            for_each_copy(run.length, [&](std::size_t length) {
                ++counts.symbols[length_codes[length].symbol];
                counts.extra_bits += length_codes[length].extra_bits;
                ++counts.copies;
            });
        });
    literals.sum_into(counts.symbols.data());
    counts.symbols[end_of_block] = 1;
    return counts;
}

// One entry of the code-length sequence: a symbol 0 to 18 and its extra bits.
struct LengthToken {
    std::uint8_t symbol;
    std::uint8_t extra;
};

constexpr unsigned extra_bits_of(unsigned code_length_symbol) {
    return code_length_symbol == 16   ? 2
           : code_length_symbol == 17 ? 3
           : code_length_symbol == 18 ? 7
                                      : 0;
}

// The code lengths of both alphabets as code-length symbols, repeats and
// runs of zeros shortened with 16, 17 and 18.
std::size_t tokenize_lengths(std::span<const std::uint8_t> lengths, LengthToken* out) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < lengths.size();) {
        const std::uint8_t value = lengths[i];
        std::size_t repeat = 1;
        while (i + repeat < lengths.size() && lengths[i + repeat] == value) ++repeat;
        i += repeat;
        if (value == 0) {
            while (repeat >= 11) {
                const std::size_t n = std::min<std::size_t>(repeat, 138);
                out[count++] = {18, static_cast<std::uint8_t>(n - 11)};
                repeat -= n;
            }
            if (repeat >= 3) {
                out[count++] = {17, static_cast<std::uint8_t>(repeat - 3)};
                repeat = 0;
            }
        } else {
            out[count++] = {value, 0};
            --repeat;
            while (repeat >= 3) {
                const std::size_t n = std::min<std::size_t>(repeat, 6);
                out[count++] = {16, static_cast<std::uint8_t>(n - 3)};
                repeat -= n;
            }
        }
        while (repeat-- > 0) out[count++] = {value, 0};
    }
    return count;
}

// A piece's dynamic block, laid out and sized before anything is written.
struct DynamicBlock {
    std::array<std::uint8_t, literal_symbols> literal_lengths{};
    // Code and length of every symbol in one word, as the literal loop reads them.
    std::array<std::uint32_t, literal_symbols> literal_table{};
    unsigned literal_count = 257;  // HLIT + 257
    std::array<LengthToken, literal_symbols + distance_codes> tokens{};
    std::size_t token_count = 0;
    std::array<std::uint8_t, 19> token_lengths{};
    std::array<std::uint16_t, 19> token_codes{};
    unsigned token_length_count = 4;  // HCLEN + 4
    std::uint64_t bits = 0;
};

DynamicBlock plan_dynamic_block(const PieceCounts& counts) {
    DynamicBlock block;
    huffman_code_lengths(counts.symbols, literal_code_max, block.literal_lengths);
    std::array<std::uint16_t, literal_symbols> codes;
    huffman_codes(block.literal_lengths, codes);
    for (std::size_t s = 0; s < literal_symbols; ++s) {
        block.literal_table[s] = codes[s] | std::uint32_t{block.literal_lengths[s]} << 16;
    }
    block.literal_count = literal_symbols;
    while (block.literal_count > 257 && block.literal_lengths[block.literal_count - 1] == 0) {
        --block.literal_count;
    }
    std::array<std::uint8_t, literal_symbols + distance_codes> all{};
    std::copy_n(block.literal_lengths.begin(), block.literal_count, all.begin());
    std::fill_n(all.begin() + block.literal_count, distance_codes, distance_code_bits);
    block.token_count =
        tokenize_lengths({all.data(), block.literal_count + distance_codes}, block.tokens.data());
    std::array<std::uint32_t, 19> token_counts{};
    for (std::size_t t = 0; t < block.token_count; ++t) ++token_counts[block.tokens[t].symbol];
    huffman_code_lengths(token_counts, code_length_code_max, block.token_lengths);
    huffman_codes(block.token_lengths, block.token_codes);
    block.token_length_count = 19;
    while (block.token_length_count > 4 &&
           block.token_lengths[code_length_order[block.token_length_count - 1]] == 0) {
        --block.token_length_count;
    }

    std::uint64_t bits = 3 + 5 + 5 + 4 + 3 * block.token_length_count;
    for (std::size_t t = 0; t < block.token_count; ++t) {
        const unsigned symbol = block.tokens[t].symbol;
        bits += block.token_lengths[symbol] + extra_bits_of(symbol);
    }
    for (std::size_t s = 0; s < literal_symbols; ++s) {
        bits += std::uint64_t{counts.symbols[s]} * block.literal_lengths[s];
    }
    block.bits = bits + counts.extra_bits + counts.copies * distance_code_bits;
    return block;
}

// Writes the block and returns the Adler-32 carried on over its bytes.
std::uint32_t write_dynamic(BitWriter& bits, const DynamicBlock& block,
                            std::span<const std::uint8_t> piece, int before,
                            std::span<const Run> known, bool all_known, bool last,
                            std::uint32_t adler) {
    bits.put(last ? 1 : 0, 1);
    bits.put(2, 2);  // block type 10: dynamic Huffman codes
    bits.put(block.literal_count - 257, 5);
    bits.put(distance_codes - 1, 5);
    bits.put(block.token_length_count - 4, 4);
    for (unsigned k = 0; k < block.token_length_count; ++k) {
        bits.put(block.token_lengths[code_length_order[k]], 3);
    }
    for (std::size_t t = 0; t < block.token_count; ++t) {
        const LengthToken token = block.tokens[t];
        bits.put(block.token_codes[token.symbol], block.token_lengths[token.symbol]);
        if (const unsigned extra = extra_bits_of(token.symbol); extra > 0)
            bits.put(token.extra, extra);
    }
    const auto& table = block.literal_table;
    for_each_token(
        piece, before, known, all_known,
        [&](std::size_t begin, std::size_t end) {
            bits.put_codes(piece.data() + begin, end - begin, table.data());
            adler = adler32(adler, piece.subspan(begin, end - begin));
        },
        [&](const Run& run) {
            const std::uint8_t byte =
                run.start > 0 ? piece[run.start - 1] : static_cast<std::uint8_t>(before);
            adler = adler32_repeated(adler, byte, run.length);
            for_each_copy(run.length, [&](std::size_t length) {
                // Length code, its extra bits and distance code 0 (distance 1) in one put.
                const LengthCode code = length_codes[length];
                const unsigned code_bits = table[code.symbol] >> 16;
                bits.put(
                    (table[code.symbol] & 0xFFFF) | std::uint64_t{length - code.base} << code_bits,
                    code_bits + code.extra_bits + distance_code_bits);
            });
        });
    bits.put(table[end_of_block] & 0xFFFF, table[end_of_block] >> 16);
    return adler;
}

}  // namespace

void DeflateWriter::start(std::uint8_t* out, std::size_t capacity) {
    begin_ = out;
    capacity_ = capacity;
    bits_ = BitWriter(out);
    before_ = -1;
    adler_ = 1;
}

bool DeflateWriter::write(std::span<const std::uint8_t> piece, bool last) {
    const PieceCounts counts = count_piece(piece, before_, runs_);
    const DynamicBlock block = plan_dynamic_block(counts);
    const std::uint64_t total_bits = 8 * length() + bits_.pending_bits() + block.bits;
    if ((total_bits + 7) / 8 > capacity_) return false;
    const std::size_t known = std::min(counts.runs, runs_.size());
    adler_ = write_dynamic(bits_, block, piece, before_, {runs_.data(), known},
                           known == counts.runs, last, adler_);
    if (last) bits_.align();
    if (!piece.empty()) before_ = piece.back();
    return true;
}

std::size_t DeflateWriter::length() const {
    return static_cast<std::size_t>(bits_.position() - begin_);
}

}  // namespace morvel
