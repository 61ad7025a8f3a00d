// A packed RGBA picture: width × height × 4 bytes, rows without padding.
// Empty when no frame was had for its capture time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

namespace morvel {

class PixelBuffer {
public:
    PixelBuffer() = default;

    // `size` zero bytes. Running out of memory ends the process: there is no
    // error value for it.
    static PixelBuffer zeroed(std::size_t size);

    bool empty() const { return size_ == 0; }
    std::size_t size() const { return size_; }
    std::uint8_t* data() { return data_.get(); }
    const std::uint8_t* data() const { return data_.get(); }
    std::span<const std::uint8_t> bytes() const { return {data_.get(), size_}; }

private:
    struct Free {
        void operator()(std::uint8_t* bytes) const { std::free(bytes); }
    };
    std::unique_ptr<std::uint8_t, Free> data_;
    std::size_t size_ = 0;
};

}  // namespace morvel
