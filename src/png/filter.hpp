// PNG row filtering: each row gets the one of Sub, Up, Average and Paeth
// whose output has the smallest sum of magnitudes (bytes read as signed).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/memory_block.hpp"
#include "png/simd.hpp"

namespace morvel {

// Filter types as the PNG format numbers them.
enum FilterType : std::uint8_t {
    filter_none = 0,
    filter_sub,
    filter_up,
    filter_average,
    filter_paeth
};

// The scores of Sub, Up, Average and Paeth, in that order.
using FilterScores = std::array<std::uint64_t, 4>;

// The lowest score wins; a tie goes to the later filter.
FilterType choose_filter(const FilterScores& scores);

// One pass over a row of `len` bytes (4 per pixel) with `prior` the row
// above: writes the Sub, Up, Average and Paeth rows to candidates[0] to
// candidates[3], len bytes each, and their scores to scores[0] to scores[3].
using FilterKernel = void (*)(const std::uint8_t* row, const std::uint8_t* prior, std::size_t len,
                              std::uint8_t* const* candidates, std::uint64_t* scores);
// Built everywhere; the one used where there are no others.
void filter_candidates_portable(const std::uint8_t* row, const std::uint8_t* prior, std::size_t len,
                                std::uint8_t* const* candidates, std::uint64_t* scores);
#if MORVEL_X86_SIMD
void filter_candidates_sse2(const std::uint8_t* row, const std::uint8_t* prior, std::size_t len,
                            std::uint8_t* const* candidates, std::uint64_t* scores);
void filter_candidates_avx2(const std::uint8_t* row, const std::uint8_t* prior, std::size_t len,
                            std::uint8_t* const* candidates, std::uint64_t* scores);
bool cpu_has_avx2();
#endif

class RowFilter {
public:
    RowFilter();

    // Takes the working memory for rows of `row_len` bytes ahead of the
    // filtering, so that the rows themselves allocate nothing. False when
    // the memory is refused.
    bool reserve(std::size_t row_len);

    // Filters the rows of `pixels`, each `row_len` bytes, into `out`: per row
    // the chosen filter type, then the row filtered with it. The row above
    // the first counts as zeros.
    void filter_image(std::span<const std::uint8_t> pixels, std::size_t row_len, std::uint8_t* out);

    // The same for `count` rows from row `first` on, so that an image can be
    // filtered piece by piece.
    void filter_rows(std::span<const std::uint8_t> pixels, std::size_t row_len, std::size_t first,
                     std::size_t count, std::uint8_t* out);

    // The filter chosen for `row` below `prior`, and its output.
    FilterType filter_row(const std::uint8_t* row, const std::uint8_t* prior, std::size_t len,
                          std::uint8_t* out);

private:
    FilterKernel kernel_;
    // Most rows take the filter of the row before, so that filter writes
    // straight into the output; only a change of filter costs a copy.
    FilterType last_ = filter_paeth;
    ScratchBuffer candidates_;
    ScratchBuffer zero_row_;
};

}  // namespace morvel
