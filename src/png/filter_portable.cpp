// The filter kernel in the compiler's generic vectors, which every target
// lowers to the vector instructions it has, or to plain ones: the kernel of
// builds without SSE2, such as arm64's.
#include "png/filter.hpp"

#define MORVEL_KERNEL_TARGET
#include "png/filter_kernel.hpp"

namespace morvel {

namespace {

struct Portable {
    using Bytes = std::uint8_t __attribute__((vector_size(16)));
    using Words = std::uint64_t __attribute__((vector_size(16)));
    using Sums = Words;
    // The bytes of each 64-bit word added up by halving: eight magnitudes
    // of at most 128 sum to at most 1,024, so no field ever carries into the
    // next and the low 16 bits hold the word's sum.
    static Sums add(Sums sums, Bytes bytes) {
        const Words words = Words(bytes);
        const Words pairs = (words & 0x00FF00FF00FF00FFu) + ((words >> 8) & 0x00FF00FF00FF00FFu);
        const Words quads = pairs + (pairs >> 16);
        return sums + ((quads + (quads >> 32)) & 0xFFFFu);
    }
    static std::uint64_t total(Sums sums) { return sums[0] + sums[1]; }
};

}  // namespace

void filter_candidates_portable(const std::uint8_t* row, const std::uint8_t* prior, std::size_t len,
                                std::uint8_t* const* candidates, std::uint64_t* scores) {
    filter_candidates_with<Portable>(row, prior, len, candidates, scores);
}

}  // namespace morvel
