// The filter kernel for SSE2, which every x86-64 processor has.
#include "png/filter.hpp"

#if MORVEL_X86_SIMD

#include <emmintrin.h>

#define MORVEL_KERNEL_TARGET
#include "png/filter_kernel.hpp"

namespace morvel {

namespace {

struct Sse2 {
    using Bytes = std::uint8_t __attribute__((vector_size(16)));
    using Sums = __m128i;
    // _mm_sad_epu8 against zero sums the eight bytes of each 64-bit half into that half's low 16
    // bits, and _mm_add_epi64 keeps a running sum per half.
    static Sums add(Sums sums, Bytes bytes) {
        return _mm_add_epi64(sums, _mm_sad_epu8(__m128i(bytes), _mm_setzero_si128()));
    }
    static std::uint64_t total(Sums sums) {
        // unpackhi moves the high half down, so both halves' sums are read and added into one
        // score.
        return std::uint64_t(_mm_cvtsi128_si64(sums)) +
               std::uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
    }
};

}  // namespace

void filter_candidates_sse2(const std::uint8_t* row, const std::uint8_t* prior, std::size_t len,
                            std::uint8_t* const* candidates, std::uint64_t* scores) {
    filter_candidates_with<Sse2>(row, prior, len, candidates, scores);
}

}  // namespace morvel

#endif
