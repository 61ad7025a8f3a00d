// Deflate's bit order: values packed from the least significant bit up,
// bytes written in order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "png/byte_order.hpp"

namespace morvel {

class BitWriter {
public:
    // Every store writes a whole 8-byte word, so `out` needs `slack` bytes
    // past the last one the stream takes.
    static constexpr std::size_t slack = 8;

    explicit BitWriter(std::uint8_t* out) : out_(out) {}

    // Appends the low `count` bits of `value`; count at most 32, and the
    // bits above them zero.
    void put(std::uint64_t value, unsigned count) {
        pending_ |= value << used_;
        used_ += count;
        store();
    }

    // The codes of `count` bytes, `table[byte]` holding a code of at most 12
    // bits in its low half and its length in the high half: four codes fill
    // at most 55 bits, so they share one store. The loop works on local
    // copies of the writer's state, which stay in registers; through the
    // members every byte store would make the compiler reload them.
    void put_codes(const std::uint8_t* bytes, std::size_t count, const std::uint32_t* table) {
        std::uint8_t* out = out_;
        std::uint64_t pending = pending_;
        unsigned used = used_;
        std::size_t i = 0;
        const auto add = [&](std::uint32_t code) {
            pending |= std::uint64_t{code & 0xFFFF} << used;
            used += code >> 16;
        };
        for (; i + 4 <= count; i += 4) {
            add(table[bytes[i]]);
            add(table[bytes[i + 1]]);
            add(table[bytes[i + 2]]);
            add(table[bytes[i + 3]]);
            store_u64_le(out, pending);
            out += used >> 3;
            pending >>= used & ~7u;
            used &= 7;
        }
        out_ = out;
        pending_ = pending;
        used_ = used;
        for (; i < count; ++i) put(table[bytes[i]] & 0xFFFF, table[bytes[i]] >> 16);
    }

    // Zero bits up to the next byte boundary.
    void align() {
        if (used_ > 0) put(0, 8 - used_);
    }

    // Bytes as they are, after align().
    void put_bytes(const std::uint8_t* bytes, std::size_t size) {
        std::memcpy(out_, bytes, size);
        out_ += size;
    }

    // Whole bytes written, and bits waiting for the next byte.
    std::uint8_t* position() const { return out_; }
    unsigned pending_bits() const { return used_; }

private:
    // Writes the whole bytes of what is pending; at most 7 bits stay.
    void store() {
        store_u64_le(out_, pending_);
        out_ += used_ >> 3;
        pending_ >>= used_ & ~7u;  // at most 48: no value ever fills the word
        used_ &= 7;
    }

    std::uint8_t* out_;
    std::uint64_t pending_ = 0;
    unsigned used_ = 0;
};

}  // namespace morvel
