/*
 * Filters PNG rows with the fastest kernel the build and processor offer, which writes all four
 * candidate rows and their scores in one pass. RowFilter keeps this scratch in candidates_ and
 * zero_row_. It points the previous row's filter at the output, so a repeated choice costs no
 * copy. filter_rows takes the row before `first` as prior, or zeros for row 0, so a piece comes
 * out as it would in a whole image.
 */
#include "png/filter.hpp"

#include <cstring>

namespace morvel {

FilterType choose_filter(const FilterScores& scores) {
    std::size_t best = 0;
    for (std::size_t f = 1; f < scores.size(); ++f) {
        // The <= lets a tie go to the later filter: scores {5, 3, 3, 9} choose index 2, Average.
        if (scores[f] <= scores[best]) best = f;
    }
    return static_cast<FilterType>(filter_sub + best);
}

#if MORVEL_X86_SIMD
bool cpu_has_avx2() { return __builtin_cpu_supports("avx2"); }
#endif

namespace {

// The fastest kernel that this build has and this processor runs.
FilterKernel best_filter_kernel() {
#if MORVEL_X86_SIMD
    return cpu_has_avx2() ? filter_candidates_avx2 : filter_candidates_sse2;
#else
    return filter_candidates_portable;
#endif
}

}  // namespace

RowFilter::RowFilter() : kernel_(best_filter_kernel()) {}

bool RowFilter::reserve(std::size_t row_len) {
    return candidates_.at_least(4 * row_len) != nullptr && zero_row_.at_least(row_len) != nullptr;
}

FilterType RowFilter::filter_row(const std::uint8_t* row, const std::uint8_t* prior,
                                 std::size_t len, std::uint8_t* out) {
    std::uint8_t* scratch = candidates_.at_least(4 * len);
    std::uint8_t* candidates[4];
    for (std::size_t f = 0; f < 4; ++f) candidates[f] = scratch + f * len;
    // The candidate of last_ lands in out directly; only another choice is copied from scratch.
    candidates[last_ - filter_sub] = out;
    FilterScores scores{};
    kernel_(row, prior, len, candidates, scores.data());
    const FilterType chosen = choose_filter(scores);
    if (chosen != last_) std::memcpy(out, candidates[chosen - filter_sub], len);
    last_ = chosen;
    return chosen;
}

void RowFilter::filter_image(std::span<const std::uint8_t> pixels, std::size_t row_len,
                             std::uint8_t* out) {
    filter_rows(pixels, row_len, 0, pixels.size() / row_len, out);
}

void RowFilter::filter_rows(std::span<const std::uint8_t> pixels, std::size_t row_len,
                            std::size_t first, std::size_t count, std::uint8_t* out) {
    const std::uint8_t* prior = nullptr;
    if (first == 0) {
        std::uint8_t* zeros = zero_row_.at_least(row_len);
        // Zeroed on each call, since the scratch buffer may hold earlier bytes.
        std::memset(zeros, 0, row_len);
        prior = zeros;
    } else {
        prior = pixels.data() + (first - 1) * row_len;
    }
    const std::uint8_t* row = pixels.data() + first * row_len;
    for (std::size_t i = 0; i < count; ++i, row += row_len) {
        *out = filter_row(row, prior, row_len, out + 1);
        // Each output row is its filter byte followed by row_len filtered bytes.
        out += 1 + row_len;
        prior = row;
    }
}

}  // namespace morvel
