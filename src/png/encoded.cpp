#include "png/encoded.hpp"

#include <cstring>
#include <new>

namespace morvel {

Result<EncodedPng> EncodedPng::with_size(std::size_t size) {
    EncodedPng png;
    if (size == 0) return png;
    png.bytes_.reset(new (std::nothrow) std::uint8_t[size]);
    if (!png.bytes_) return fail(memory_refused());
    png.size_ = size;
    return png;
}

void EncodedPng::append(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return;  // an empty span may have no data pointer
    std::memcpy(bytes_.get() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
}

}  // namespace morvel
