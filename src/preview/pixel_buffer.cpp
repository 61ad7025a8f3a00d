#include "preview/pixel_buffer.hpp"

#include <sys/mman.h>

#include <cstdint>

namespace morvel {

namespace {

constexpr std::size_t small_page = 4096;
constexpr std::size_t huge_page = std::size_t{2} << 20;

std::size_t round_up(std::size_t value, std::size_t unit) {
    return (value + unit - 1) / unit * unit;
}

// Fresh anonymous pages are zero already, so nothing fills them a second
// time. Null when the system refuses the mapping.
std::uint8_t* map_fresh(std::size_t length) {
    void* mapped =
        mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return mapped == MAP_FAILED ? nullptr : static_cast<std::uint8_t*>(mapped);
}

// Touching fresh memory for the first time costs a fault per page, which on
// virtual machines outweighs the conversion itself; transparent huge pages
// take 512 times fewer faults. The mapping is cut to start on a huge-page
// boundary, and madvise failing only leaves small pages.
std::uint8_t* map_huge(std::size_t length) {
    std::uint8_t* mapped = map_fresh(length + huge_page);
    if (mapped == nullptr) return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    auto* aligned = reinterpret_cast<std::uint8_t*>(round_up(start, huge_page));
    const std::size_t head = static_cast<std::size_t>(aligned - mapped);
    if (head > 0) munmap(mapped, head);
    munmap(aligned + length, huge_page - head);
    madvise(aligned, length, MADV_HUGEPAGE);
    return aligned;
}

}  // namespace

void PixelBuffer::Unmap::operator()(std::uint8_t* bytes) const { munmap(bytes, length); }

Result<PixelBuffer> PixelBuffer::zeroed(std::size_t size) {
    PixelBuffer buffer;
    if (size == 0) return buffer;
    // Far beyond any mapping; refusing it here keeps the rounding in range.
    if (size > SIZE_MAX / 2) return fail(memory_refused());
    const bool large = size >= huge_page;
    const std::size_t length = round_up(size + tail_room, large ? huge_page : small_page);
    std::uint8_t* mapped = large ? map_huge(length) : map_fresh(length);
    if (mapped == nullptr) return fail(memory_refused());
    buffer.data_ = {mapped, Unmap{length}};
    buffer.size_ = size;
    return buffer;
}

}  // namespace morvel
