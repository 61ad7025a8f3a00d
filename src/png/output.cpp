#include "png/output.hpp"

#include <cstring>
#include <utility>

namespace morvel {

bool PngOutput::reset(std::size_t size) {
    used_ = 0;
    if (size <= room_) return true;
    block_ = {};  // at most one image's worth held, never two
    room_ = 0;
    Result<MemoryBlock> block = MemoryBlock::zeroed(size);
    if (!block) return false;
    block_ = std::move(*block);
    room_ = size;
    return true;
}

void PngOutput::append(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return;  // an empty span may have no data pointer
    std::memcpy(block_.data() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
}

}  // namespace morvel
