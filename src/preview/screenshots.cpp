/*
 * Keeps each capture's PNG bytes by copying them back to back into large blocks, recording a span
 * per capture and an empty span where no frame was had. A new block is made only when the current
 * one lacks room for the next image.
 */
#include "preview/screenshots.hpp"

#include <sys/sysinfo.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace morvel {

Error list_refused(std::uint64_t bytes) {
    struct sysinfo machine {};
    if (sysinfo(&machine) == 0 &&
        (std::uint64_t{machine.totalram} + machine.totalswap) * machine.mem_unit >= bytes) {
        return memory_refused();
    }
    return Error::own("Too many screenshots requested");
}

Status Screenshots::add(std::span<const std::uint8_t> png) {
    if (blocks_.empty() || png.size() > block_length_ - block_used_) {
        // Room for the captures still to come if they are alike, up to a
        // block: a short run reserves no more than it will use.
        const std::size_t to_come = std::max<std::size_t>(1, entries_.capacity() - entries_.size());
        // With three entries still reserved and a 100 KiB image, the block is 300 KiB; once
        // png.size() exceeds 32 MiB ÷ to_come, the product is never formed and the block is 32
        // MiB.
        const std::size_t alike =
            png.size() > block_size / to_come ? block_size : png.size() * to_come;
        const std::size_t size = std::max(png.size(), alike);
        Result<MemoryBlock> block = MemoryBlock::zeroed(size);
        if (!block) return fail(block.error());
        try {
            blocks_.push_back(std::move(*block));
        } catch (const std::bad_alloc&) {
            return fail(memory_refused());
        }
        block_length_ = size;
        block_used_ = 0;
    }
    std::uint8_t* at = blocks_.back().data() + block_used_;
    std::memcpy(at, png.data(), png.size());
    block_used_ += png.size();
    entries_.emplace_back(at, png.size());
    return {};
}

void Screenshots::add_none() { entries_.emplace_back(); }

}  // namespace morvel
