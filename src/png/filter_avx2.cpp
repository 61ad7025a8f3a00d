// The filter kernel for AVX2, chosen at run time where the processor has it.
// Only its functions are built for AVX2, by their target attribute.
#include "png/filter.hpp"

#if MORVEL_X86_SIMD

#include <immintrin.h>

#define MORVEL_KERNEL_TARGET __attribute__((target("avx2")))
#include "png/filter_kernel.hpp"

namespace morvel {

namespace {

struct Avx2 {
    using Bytes = std::uint8_t __attribute__((vector_size(32)));
    using Sums = __m256i;
    MORVEL_KERNEL_TARGET static Sums add(Sums sums, Bytes bytes) {
        return _mm256_add_epi64(sums, _mm256_sad_epu8(__m256i(bytes), _mm256_setzero_si256()));
    }
    MORVEL_KERNEL_TARGET static std::uint64_t total(Sums sums) {
        const __m128i pairs =
            _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
        return std::uint64_t(_mm_cvtsi128_si64(pairs)) +
               std::uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(pairs, pairs)));
    }
};

}  // namespace

// Built for the baseline: its callers are, and the kernel it calls is not
// inlined across the change of instruction set.
void filter_candidates_avx2(const std::uint8_t* row, const std::uint8_t* prior, std::size_t len,
                            std::uint8_t* const* candidates, std::uint64_t* scores) {
    filter_candidates_with<Avx2>(row, prior, len, candidates, scores);
}

}  // namespace morvel

#endif
