// A packed RGBA picture: width × height × 4 bytes, rows without padding.
// Empty when no frame was had for its capture time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "platform/error.hpp"

namespace morvel {

class PixelBuffer {
public:
    PixelBuffer() = default;

    // `size` zero bytes, then at least `tail_room` writable bytes that are
    // not part of the picture, where SIMD converters may write whole blocks
    // past its last row. Memory that the system refuses is memory_refused().
    static Result<PixelBuffer> zeroed(std::size_t size);
    static constexpr std::size_t tail_room = 128;

    bool empty() const { return size_ == 0; }
    std::size_t size() const { return size_; }
    std::uint8_t* data() { return data_.get(); }
    const std::uint8_t* data() const { return data_.get(); }
    std::span<const std::uint8_t> bytes() const { return {data_.get(), size_}; }

private:
    // The buffer is a mapping of its own, `length` bytes from its start.
    struct Unmap {
        std::size_t length;
        void operator()(std::uint8_t* bytes) const;
    };
    std::unique_ptr<std::uint8_t, Unmap> data_;
    std::size_t size_ = 0;
};

}  // namespace morvel
