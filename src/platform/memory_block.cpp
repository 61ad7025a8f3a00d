#include "platform/memory_block.hpp"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <utility>

namespace morvel {

namespace {

constexpr std::size_t small_page = 4096;
constexpr std::size_t huge_page = std::size_t{2} << 20;

std::size_t round_up(std::size_t value, std::size_t unit) {
    return (value + unit - 1) / unit * unit;
}

// `length` bytes of fresh pages from a huge-page boundary on; null when the
// system refuses the mapping. Only whole huge pages inside the mapping can be
// huge, so its length stays a multiple of the small page and wastes nothing;
// madvise failing only leaves small pages.
std::uint8_t* map_huge(std::size_t length) {
    void* mapped = mmap(nullptr, length + huge_page, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    auto* start = static_cast<std::uint8_t*>(mapped);
    auto* aligned = reinterpret_cast<std::uint8_t*>(
        round_up(reinterpret_cast<std::uintptr_t>(start), huge_page));
    const std::size_t head = static_cast<std::size_t>(aligned - start);
    if (head > 0) munmap(start, head);
    munmap(aligned + length, huge_page - head);
    madvise(aligned, length, MADV_HUGEPAGE);
    return aligned;
}

}  // namespace

void MemoryBlock::Release::operator()(std::uint8_t* bytes) const {
    if (mapped_length > 0) {
        munmap(bytes, mapped_length);
    } else {
        std::free(bytes);
    }
}

Result<MemoryBlock> MemoryBlock::zeroed(std::size_t size) {
    MemoryBlock block;
    if (size == 0) return block;
    // Far beyond any mapping; refusing it here keeps the rounding in range.
    if (size > SIZE_MAX / 2) return fail(memory_refused());
    if (size < huge_page) {
        auto* bytes = static_cast<std::uint8_t*>(std::calloc(size, 1));
        if (bytes == nullptr) return fail(memory_refused());
        block.bytes_ = {bytes, Release{}};
        return block;
    }
    const std::size_t length = round_up(size, small_page);
    std::uint8_t* mapped = map_huge(length);
    if (mapped == nullptr) return fail(memory_refused());
    block.bytes_ = {mapped, Release{length}};
    return block;
}

std::uint8_t* ScratchBuffer::at_least(std::size_t size) {
    if (size > size_) {
        block_ = {};  // at most one use's worth held, never two
        size_ = 0;
        Result<MemoryBlock> block = MemoryBlock::zeroed(size);
        if (!block) return nullptr;
        block_ = std::move(*block);
        size_ = size;
    }
    return block_.data();
}

}  // namespace morvel
