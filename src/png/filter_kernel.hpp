// The body of the filter kernel, compiled once per instruction set. Only
// the per-instruction-set sources include it, each defining
// MORVEL_KERNEL_TARGET first as the target attribute of its set (empty for
// the baseline), which every function here carries: without it the vector
// code around an instruction set's intrinsics would be built for the
// baseline. It uses no library templates, so no code built for one
// instruction set can be shared with callers built for another.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#ifndef MORVEL_KERNEL_TARGET
#error "define MORVEL_KERNEL_TARGET before including filter_kernel.hpp"
#endif

namespace morvel {
namespace {

constexpr std::size_t bytes_per_pixel = 4;

MORVEL_KERNEL_TARGET inline unsigned magnitude(std::uint8_t value) {
    return value < 128 ? value : 256u - value;
}

MORVEL_KERNEL_TARGET inline int distance(int x, int y) { return x > y ? x - y : y - x; }

MORVEL_KERNEL_TARGET inline int paeth_predictor(int a, int b, int c) {
    const int pa = distance(b, c);
    const int pb = distance(a, c);
    const int pc = distance(a + b, 2 * c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Bytes [begin, end) one at a time: the first pixel, which has no left
// neighbour, and the tail that fills no whole vector.
MORVEL_KERNEL_TARGET inline void filter_bytes(const std::uint8_t* row, const std::uint8_t* prior,
                                              std::size_t begin, std::size_t end,
                                              std::uint8_t* const* out, std::uint64_t* scores) {
    for (std::size_t i = begin; i < end; ++i) {
        const int x = row[i];
        const int b = prior[i];
        const int a = i >= bytes_per_pixel ? row[i - bytes_per_pixel] : 0;
        const int c = i >= bytes_per_pixel ? prior[i - bytes_per_pixel] : 0;
        const std::uint8_t filtered[4] = {static_cast<std::uint8_t>(x - a),
                                          static_cast<std::uint8_t>(x - b),
                                          static_cast<std::uint8_t>(x - (a + b) / 2),
                                          static_cast<std::uint8_t>(x - paeth_predictor(a, b, c))};
        for (std::size_t f = 0; f < 4; ++f) {
            out[f][i] = filtered[f];
            scores[f] += magnitude(filtered[f]);
        }
    }
}

template <class V>
MORVEL_KERNEL_TARGET inline V load(const std::uint8_t* bytes) {
    V v;
    std::memcpy(&v, bytes, sizeof v);
    return v;
}

template <class V>
MORVEL_KERNEL_TARGET inline void store(std::uint8_t* bytes, V v) {
    std::memcpy(bytes, &v, sizeof v);
}

template <class V>
MORVEL_KERNEL_TARGET inline V lesser(V x, V y) {
    return x < y ? x : y;
}

template <class V>
MORVEL_KERNEL_TARGET inline V greater(V x, V y) {
    return x > y ? x : y;
}

template <class V>
MORVEL_KERNEL_TARGET inline V distance(V x, V y) {
    return greater(x, y) - lesser(x, y);
}

// In 8-bit lanes: |a + b - 2c| is pa + pb when a and b lie on the same side
// of c and |pa - pb| otherwise. A sum that saturates at 255 still compares
// the same way against pa and pb, which are at most 255.
template <class V>
MORVEL_KERNEL_TARGET inline V paeth_predictor(V a, V b, V c) {
    const V pa = distance(b, c);
    const V pb = distance(a, c);
    const V sum = pa + pb;
    const V saturated = sum < pa ? V{} - 1 : sum;
    const V pc = (a >= c) == (b >= c) ? saturated : distance(pa, pb);
    return ((pa <= pb) & (pa <= pc)) ? a : pb <= pc ? b : c;
}

// Ops supplies the byte vector type `Bytes`, the score accumulator `Sums`,
// `add(Sums, Bytes)` summing a vector's bytes into it and `total(Sums)`,
// both carrying MORVEL_KERNEL_TARGET too.
template <class Ops>
MORVEL_KERNEL_TARGET inline void filter_candidates_with(const std::uint8_t* row,
                                                        const std::uint8_t* prior, std::size_t len,
                                                        std::uint8_t* const* out,
                                                        std::uint64_t* scores) {
    using V = typename Ops::Bytes;
    for (std::size_t f = 0; f < 4; ++f) scores[f] = 0;
    const std::size_t head = len < bytes_per_pixel ? len : bytes_per_pixel;
    filter_bytes(row, prior, 0, head, out, scores);
    typename Ops::Sums sums[4] = {};
    std::size_t i = head;
    for (; i + sizeof(V) <= len; i += sizeof(V)) {
        const V x = load<V>(row + i);
        const V a = load<V>(row + i - bytes_per_pixel);
        const V b = load<V>(prior + i);
        const V c = load<V>(prior + i - bytes_per_pixel);
        const V filtered[4] = {x - a, x - b, x - ((a & b) + ((a ^ b) >> 1)),
                               x - paeth_predictor(a, b, c)};
        for (std::size_t f = 0; f < 4; ++f) {
            store(out[f] + i, filtered[f]);
            sums[f] = Ops::add(sums[f], lesser(filtered[f], -filtered[f]));
        }
    }
    filter_bytes(row, prior, i, len, out, scores);
    for (std::size_t f = 0; f < 4; ++f) scores[f] += Ops::total(sums[f]);
}

}  // namespace
}  // namespace morvel
