#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include "png/checksums.hpp"
#include "png/huffman.hpp"
#include "png/png_check.hpp"
#include "png/zlib.hpp"

namespace morvel {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Σ 2^(max - length) over the used symbols: 2^max for a complete code.
std::uint64_t kraft_sum(const std::vector<std::uint8_t>& lengths, unsigned max) {
    std::uint64_t sum = 0;
    for (const std::uint8_t l : lengths) {
        if (l != 0) sum += std::uint64_t{1} << (max - l);
    }
    return sum;
}

TEST(HuffmanCodeLengths, CompleteOptimalCodesWithinTheLimit) {
    std::vector<std::uint32_t> fibonacci(30);
    fibonacci[0] = fibonacci[1] = 1;
    for (std::size_t i = 2; i < fibonacci.size(); ++i)
        fibonacci[i] = fibonacci[i - 1] + fibonacci[i - 2];
    struct Case {
        const char* name;
        std::vector<std::uint32_t> counts;
        unsigned max;
        std::vector<std::uint8_t> expected;  // empty: check only the limit and completeness
    };
    const Case cases[] = {
        {"none seen", {0, 0, 0}, 15, {1, 1, 0}},
        {"one seen", {0, 0, 5, 0}, 15, {0, 0, 1, 1}},
        {"one seen, the last", {0, 0, 5}, 15, {0, 1, 1}},
        {"two seen", {3, 0, 9}, 15, {1, 0, 1}},
        {"skewed", {1, 1, 2, 4}, 15, {3, 3, 2, 1}},
        {"uniform", std::vector<std::uint32_t>(256, 7), 15, std::vector<std::uint8_t>(256, 8)},
        // Unlimited, these would reach a depth of 29.
        {"fibonacci within 12", fibonacci, 12, {}},
        {"fibonacci within 7",
         std::vector<std::uint32_t>(fibonacci.begin(), fibonacci.begin() + 19),
         7,
         {}},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> lengths(c.counts.size());
        huffman_code_lengths(c.counts, c.max, lengths);
        if (!c.expected.empty()) {
            EXPECT_EQ(lengths, c.expected) << c.name;
        }
        EXPECT_EQ(kraft_sum(lengths, c.max), std::uint64_t{1} << c.max) << c.name;
        for (std::size_t s = 0; s < lengths.size(); ++s) {
            EXPECT_LE(lengths[s], c.max) << c.name;
            if (c.counts[s] != 0) {
                EXPECT_GT(lengths[s], 0) << c.name << " symbol " << s;
            }
        }
    }
}

TEST(HuffmanCodes, CanonicalCodesBitReversed) {
    // RFC 1951 3.2.2: lengths (3, 3, 3, 3, 3, 2, 4, 4) give 010, 011, 100,
    // 101, 110, 00, 1110, 1111, written here from their last bit.
    const std::vector<std::uint8_t> lengths = {3, 3, 3, 3, 3, 2, 4, 4};
    std::vector<std::uint16_t> codes(lengths.size());
    huffman_codes(lengths, codes);
    EXPECT_EQ(codes, (std::vector<std::uint16_t>{0b010, 0b110, 0b001, 0b101, 0b011, 0b00, 0b0111,
                                                 0b1111}));
}

// Compresses `input` fed in pieces cut at `cuts` into a stream capped at
// `cap` bytes; empty when it did not fit.
std::string zlib_stream(const Bytes& input, const std::vector<std::size_t>& cuts, std::size_t cap) {
    Bytes out(cap + ZlibDeflater::slack);
    ZlibDeflater deflater;
    deflater.start({out.data(), cap});
    std::size_t from = 0;
    for (std::size_t i = 0; i <= cuts.size(); ++i) {
        const std::size_t to = i < cuts.size() ? cuts[i] : input.size();
        if (!deflater.take({input.data() + from, to - from}, i == cuts.size())) return {};
        from = to;
    }
    return std::string(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(deflater.length()));
}

Bytes repeated(std::size_t count, std::uint8_t byte) { return Bytes(count, byte); }

Bytes joined(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// `count` times a byte and 8 copies of it, a different byte each time.
Bytes many_runs(int count) {
    Bytes bytes;
    for (int i = 0; i < count; ++i)
        bytes.insert(bytes.end(), 9, static_cast<std::uint8_t>(i % 251));
    return bytes;
}

// Runs become copies of the byte before them, in copies of 3 to 258 bytes:
// lengths around the cuts between copies, runs at the very start (with no
// byte before them), runs that cross a piece boundary or start on one.
TEST(ZlibDeflater, EveryStreamInflatesToItsInput) {
    struct Case {
        const char* name;
        Bytes input;
        std::vector<std::size_t> cuts;
    };
    std::vector<Case> cases = {
        {"one byte", {42}, {}},
        {"every byte value",
         [] {
             Bytes all(256);
             std::iota(all.begin(), all.end(), std::uint8_t{0});
             return all;
         }(),
         {}},
        {"noise in pieces", test::noise(100000, 1), {1, 30000, 65536}},
        {"two-byte pattern, no runs",
         [] {
             Bytes pattern;
             for (int i = 0; i < 5000; ++i) pattern.insert(pattern.end(), {1, 2});
             return pattern;
         }(),
         {}},
        {"run at the start", repeated(1000, 0), {}},
        {"run of the byte 255 at the start", repeated(1000, 255), {}},
        {"run across pieces", joined({{5}, repeated(900, 7), {9}}), {300, 301, 600}},
        {"run from a piece's first byte", joined({{5, 7}, repeated(600, 7)}), {2}},
        {"runs shorter than worth a copy", joined({{1}, repeated(7, 0), {2}, repeated(3, 0)}), {}},
    };
    cases.push_back({"more runs than are kept for writing", many_runs(5000), {}});
    for (const std::size_t length : {8u, 257u, 258u, 259u, 260u, 261u, 516u, 517u, 10000u}) {
        cases.push_back({"run after a literal", joined({{3}, repeated(length, 3), {4}}), {}});
    }
    for (const Case& c : cases) {
        // Room for any stream: small and noisy inputs come out longer.
        const std::string zlib = zlib_stream(c.input, c.cuts, 2 * c.input.size() + 1024);
        ASSERT_FALSE(zlib.empty()) << c.name << " did not fit";
        EXPECT_EQ(zlib.substr(0, 2), "\x78\x01") << c.name;
        EXPECT_EQ(test::inflate(zlib, c.input.size()), std::string(c.input.begin(), c.input.end()))
            << c.name << ", " << c.input.size() << " bytes";
    }
}

TEST(Adler32, RepeatedBytesAsIfRead) {
    for (const std::uint32_t start : {1u, 0x12345678u % 65521u | (40000u << 16)}) {
        for (const std::uint8_t byte : {0, 1, 255}) {
            for (const std::size_t count :
                 {0u, 1u, 2u, 3u, 5552u, 5553u, 65521u, 65522u, 1u << 20}) {
                EXPECT_EQ(adler32_repeated(start, byte, count),
                          adler32(start, repeated(count, byte)))
                    << start << " " << int{byte} << " x " << count;
            }
        }
    }
}

TEST(ZlibDeflater, RunsBecomeCopies) {
    const Bytes flat = joined({{1}, repeated(1 << 20, 0)});
    EXPECT_LT(zlib_stream(flat, {}, flat.size()).size(), flat.size() / 200);
    // Every run a copy, those past the ones kept for writing too: a literal
    // and a copy take well under 12 bits here, nine literals far more.
    const Bytes runs = many_runs(6000);
    EXPECT_LT(zlib_stream(runs, {}, runs.size()).size(), 6000u * 12 / 8);
}

// A stream that would pass its cap is abandoned: noise does not fit into
// the length of its stored form, and a stream fits into its own length.
TEST(ZlibDeflater, AStreamLongerThanItsCapDoesNotFit) {
    const Bytes noise = test::noise(300000, 2);
    EXPECT_TRUE(zlib_stream(noise, {100000, 200000}, stored_zlib_size(noise.size())).empty());
    const Bytes flat = joined({{1}, repeated(100000, 0)});
    const std::size_t exact = zlib_stream(flat, {50000}, flat.size()).size();
    EXPECT_EQ(zlib_stream(flat, {50000}, exact).size(), exact);
    EXPECT_TRUE(zlib_stream(flat, {50000}, exact - 1).empty());
}

}  // namespace
}  // namespace morvel
