// Owned blocks of zeroed memory for pictures and encoded images.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/error.hpp"

namespace morvel {

// Large blocks are mappings of their own, starting on a huge-page boundary
// and asking for transparent huge pages: touching fresh memory costs a fault
// per page, which on virtual machines outweighs the work done in it, and
// huge pages take 512 times fewer. Fresh pages are zero already, so nothing
// fills them a second time. Small blocks come from the heap.
class MemoryBlock {
public:
    MemoryBlock() = default;

    // At least `size` zero bytes; null data for a size of 0. Memory that the
    // system refuses is memory_refused().
    static Result<MemoryBlock> zeroed(std::size_t size);

    std::uint8_t* data() const { return bytes_.get(); }

private:
    // A mapped block is unmapped, `mapped_length` bytes from its start; a
    // heap block (length 0) is freed.
    struct Release {
        std::size_t mapped_length;
        void operator()(std::uint8_t* bytes) const;
    };
    std::unique_ptr<std::uint8_t, Release> bytes_;
};

// Working memory kept from use to use: it grows when a use needs more, never
// shrinks, and is not cleared.
class ScratchBuffer {
public:
    // Null when the memory is refused; what was held before is then gone.
    std::uint8_t* at_least(std::size_t size);

private:
    MemoryBlock block_;
    std::size_t size_ = 0;
};

}  // namespace morvel
