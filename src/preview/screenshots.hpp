// The PNG images of a run's captures, held until all are taken.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <span>
#include <vector>

#include "platform/error.hpp"
#include "platform/memory_block.hpp"

namespace morvel {

// Why a list of `bytes` could not be reserved: too many screenshots when it
// is more than the machine's memory and swap could ever hold, else memory
// that the system refused just now.
Error list_refused(std::uint64_t bytes);

// Reserves room for exactly `count` entries at once, so that the list never
// grows while it is filled. A count too large for memory is refused here
// instead of ending the process.
template <class T>
Status reserve_exactly(std::vector<T>& list, std::uint64_t count) {
    if (count > list.max_size()) return fail(list_refused(UINT64_MAX));
    try {
        list.reserve(count);
    } catch (const std::bad_alloc&) {
        return fail(list_refused(count * sizeof(T)));
    }
    return {};
}

// Images are copied one after the other into large blocks of memory: fresh
// memory costs a fault per page on first touch, which on virtual machines
// costs more than the copy itself, and large blocks take huge pages. A block
// is sized for the captures still to come, taken as alike, up to 32 MiB.
class Screenshots {
public:
    // Room for `count` screenshots.
    Status reserve(std::uint64_t count) { return reserve_exactly(entries_, count); }

    // One more screenshot: a copy of `png`. Memory that the system refuses
    // is memory_refused().
    Status add(std::span<const std::uint8_t> png);
    // One more capture time at which no frame was had.
    void add_none();

    // Screenshot i, empty where no frame was had.
    std::span<const std::span<const std::uint8_t>> all() const { return entries_; }

private:
    static constexpr std::size_t block_size = std::size_t{32} << 20;

    std::vector<std::span<const std::uint8_t>> entries_;
    std::vector<MemoryBlock> blocks_;
    std::size_t block_length_ = 0;  // of the last block
    std::size_t block_used_ = 0;
};

}  // namespace morvel
