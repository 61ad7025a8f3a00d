/*
 * Checks the PNG row filter kernels and the row and image filters against a byte-by-byte reference
 * for 4-byte pixels. `reference_filters` computes all four candidates (Sub, Up, Average, Paeth)
 * and their scores. The candidates are laid out back to back, with filter f at offset f*len, and
 * every test compares against that layout. The kernel test runs every kernel this build and
 * processor offer, hands them reversed target pointers, and then swaps the blocks back. The other
 * two tests check which filter is chosen and how an image is split into rows that each begin with
 * a type byte.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "png/filter.hpp"
#include "png/png_check.hpp"

namespace morvel {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The filters as the PNG format defines them, byte by byte.
struct Reference {
    // Four blocks of len bytes, one per filter in the order Sub, Up, Average, Paeth, with filter
    // f's block starting at f*len.
    Bytes candidates;
    // Sum over the row of each filtered byte's magnitude when read as signed, so 255 counts 1 and
    // 128 counts 128.
    FilterScores scores{};
};

// Returns whichever of a (left), b (up) or c (upper-left) is nearest to a+b-c, with ties going to
// a, then to b. Example: a=10, b=20, c=15 gives p=15, pa=5, pb=5, pc=0, so c is returned.
int paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

// row and prior must be the same length. A byte's left neighbour is 4 bytes back, one pixel, so
// the first pixel's bytes use 0 for left and upper-left.
Reference reference_filters(const Bytes& row, const Bytes& prior) {
    const std::size_t len = row.size();
    Reference ref{Bytes(4 * len), {}};
    for (std::size_t i = 0; i < len; ++i) {
        const int x = row[i], b = prior[i];
        const int a = i >= 4 ? row[i - 4] : 0, c = i >= 4 ? prior[i - 4] : 0;
        // The Average prediction is computed in int so it cannot overflow 8 bits and rounds down:
        // a=255, b=254 gives 254.
        const int predictions[4] = {a, b, (a + b) / 2, paeth(a, b, c)};
        for (std::size_t f = 0; f < 4; ++f) {
            // Narrowing wraps the difference modulo 256: x=3 with prediction 10 stores 249.
            const auto filtered = static_cast<std::uint8_t>(x - predictions[f]);
            ref.candidates[f * len + i] = filtered;
            // The score reads the stored byte as signed, so 249 becomes -7 and adds 7.
            ref.scores[f] += std::abs(static_cast<int>(static_cast<std::int8_t>(filtered)));
        }
    }
    return ref;
}

struct Kernel {
    const char* name;
    FilterKernel run;
};

// Every kernel this build has that this processor runs.
std::vector<Kernel> kernels() {
    // The portable kernel is always tested, SSE2 only when built with MORVEL_X86_SIMD, and AVX2
    // only if the processor also reports it at run time.
    std::vector<Kernel> all = {{"portable", filter_candidates_portable}};
#if MORVEL_X86_SIMD
    all.push_back({"sse2", filter_candidates_sse2});
    if (cpu_has_avx2()) all.push_back({"avx2", filter_candidates_avx2});
#endif
    return all;
}

// Every row length from one pixel to past two vectors, on noise and on
// extreme values (0, 127, 128, 255 stress the magnitude and Paeth sums).
TEST(PngFilter, KernelsMatchTheDefinition) {
    for (const Kernel& kernel : kernels()) {
        // 1 to 40 pixels is 4 to 160 bytes.
        for (std::size_t pixels = 1; pixels <= 40; ++pixels) {
            for (std::uint32_t seed = 0; seed < 4; ++seed) {
                const std::size_t len = pixels * 4;
                // A different seed for prior keeps the Up, Average and Paeth predictions from
                // matching the row.
                Bytes row = test::noise(len, seed), prior = test::noise(len, seed + 100);
                // Seeds 2 and 3 replace each noise byte by one of four extremes chosen by its low
                // two bits.
                if (seed >= 2) {
                    const std::uint8_t extremes[4] = {0, 127, 128, 255};
                    for (auto& byte : row) byte = extremes[byte % 4];
                    for (auto& byte : prior) byte = extremes[byte % 4];
                }
                const Reference ref = reference_filters(row, prior);
                // Each candidate goes where its pointer says: here in reverse.
                Bytes candidates(4 * len);
                std::uint8_t* targets[4];
                // Reversed targets: Sub writes to the last block and Paeth to the first, so a
                // kernel that ignores its pointers fails.
                for (std::size_t f = 0; f < 4; ++f) targets[f] = &candidates[(3 - f) * len];
                FilterScores scores{};
                // Scores start at zero, as the reference's sums do.
                kernel.run(row.data(), prior.data(), len, targets, scores.data());
                // Swapping block 0 with 3 and block 1 with 2 restores the reference's f*len order.
                for (std::size_t f = 0; f < 2; ++f) {
                    std::swap_ranges(candidates.begin() + f * len,
                                     candidates.begin() + (f + 1) * len,
                                     candidates.begin() + (3 - f) * len);
                }
                EXPECT_EQ(candidates, ref.candidates) << kernel.name << " pixels " << pixels;
                EXPECT_EQ(scores, ref.scores) << kernel.name << " pixels " << pixels;
            }
        }
    }
}

// Two-pixel rows whose scores (Sub, Up, Average, Paeth) make each filter
// win, and ties that go to the later filter.
TEST(PngFilter, LowestScoreWinsAndTiesGoToTheLaterFilter) {
    struct Case {
        const char* name;
        Bytes row, prior;
        FilterType expected;
    };
    // Each name gives the winning score or the tied score; in a tie the expected type is the later
    // filter in Sub, Up, Average, Paeth order.
    const Case cases[] = {
        {"sub 205 < paeth 311",
         {200, 4, 8, 255, 128, 0, 64, 3},
         {255, 0, 2, 1, 8, 64, 3, 16},
         filter_sub},
        {"up 164", {0, 255, 0, 64, 8, 3, 2, 200}, {2, 255, 16, 1, 2, 16, 8, 2}, filter_up},
        {"average 338",
         {8, 128, 8, 128, 4, 64, 1, 200},
         {8, 4, 0, 16, 1, 3, 8, 128},
         filter_average},
        {"paeth 311",
         {128, 8, 200, 4, 128, 0, 64, 8},
         {8, 255, 200, 2, 0, 0, 4, 128},
         filter_paeth},
        {"sub = up 210", {8, 4, 3, 3, 255, 128, 3, 200}, {2, 4, 16, 8, 3, 8, 255, 2}, filter_up},
        {"up = average 37", {2, 3, 16, 4, 0, 255, 4, 0}, {0, 3, 4, 16, 1, 8, 4, 1}, filter_average},
        {"average = paeth 326",
         {128, 4, 128, 16, 3, 4, 1, 64},
         {255, 16, 64, 4, 8, 3, 200, 8},
         filter_paeth},
        {"sub = paeth 209",
         {128, 2, 2, 3, 200, 2, 3, 2},
         {2, 1, 16, 255, 200, 64, 3, 128},
         filter_paeth},
        {"sub = up = average 191",
         {2, 2, 64, 3, 200, 2, 2, 3},
         {0, 2, 3, 3, 8, 0, 3, 64},
         filter_average},
        {"all 10", {2, 1, 0, 4, 1, 1, 1, 3}, {1, 0, 2, 4, 3, 0, 1, 0}, filter_paeth},
        {"all 0", Bytes(8, 0), Bytes(8, 0), filter_paeth},
    };
    RowFilter filter;
    for (const Case& c : cases) {
        Bytes out(c.row.size());
        // filter_row returns the chosen type and writes that filter's bytes to out.
        EXPECT_EQ(filter.filter_row(c.row.data(), c.prior.data(), c.row.size(), out.data()),
                  c.expected)
            << c.name;
        const Reference ref = reference_filters(c.row, c.prior);
        // The index 0 to 3 into the reference blocks relies on filter_sub through filter_paeth
        // being consecutive values in that order.
        const std::size_t chosen = c.expected - filter_sub;
        EXPECT_EQ(out, Bytes(ref.candidates.begin() + chosen * out.size(),
                             ref.candidates.begin() + (chosen + 1) * out.size()))
            << c.name;
    }
}

TEST(PngFilter, ImageRowsCarryTheirTypeAndTheTopRowSeesZeros) {
    // Rows of 12 bytes, three pixels each.
    const std::size_t len = 12, rows = 3;
    const Bytes pixels = test::noise(len * rows, 9);
    // Each output row is one type byte followed by len filtered bytes.
    Bytes out((len + 1) * rows);
    RowFilter filter;
    filter.filter_image(pixels, len, out.data());
    // The top row is filtered against a prior row of zeros.
    Bytes prior(len, 0);
    for (std::size_t y = 0; y < rows; ++y) {
        const Bytes row(pixels.begin() + y * len, pixels.begin() + (y + 1) * len);
        const Reference ref = reference_filters(row, prior);
        // The expected type comes from choose_filter applied to the reference scores.
        const FilterType expected = choose_filter(ref.scores);
        EXPECT_EQ(out[y * (len + 1)], expected) << "row " << y;
        const std::size_t chosen = expected - filter_sub;
        EXPECT_EQ(Bytes(out.begin() + y * (len + 1) + 1, out.begin() + (y + 1) * (len + 1)),
                  Bytes(ref.candidates.begin() + chosen * len,
                        ref.candidates.begin() + (chosen + 1) * len))
            << "row " << y;
        // The next row predicts from this row's unfiltered bytes.
        prior = row;
    }
}

}  // namespace
}  // namespace morvel
