#include "png/output.hpp"

#include <cstring>

namespace morvel {

bool PngOutput::reset(std::size_t size) {
    used_ = 0;
    data_ = memory_.at_least(size);
    return data_ != nullptr;
}

void PngOutput::append(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return;  // an empty span may have no data pointer
    std::memcpy(data_ + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
}

}  // namespace morvel
