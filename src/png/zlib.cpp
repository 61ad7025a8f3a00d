#include "png/zlib.hpp"

#include <isa-l.h>

#include <limits>
#include <new>

namespace morvel {

std::uint32_t crc32(std::uint32_t crc, std::span<const std::uint8_t> bytes) {
    return crc32_gzip_refl(crc, bytes.data(), bytes.size());
}

std::uint32_t adler32(std::uint32_t adler, std::span<const std::uint8_t> bytes) {
    return isal_adler32(adler, bytes.data(), bytes.size());
}

void stored_block_head(std::uint8_t head[5], std::size_t length, bool final) {
    const auto len = static_cast<std::uint16_t>(length);
    const auto nlen = static_cast<std::uint16_t>(~len);
    head[0] = final ? 1 : 0;  // BFINAL, block type 00 (stored)
    head[1] = static_cast<std::uint8_t>(len);
    head[2] = static_cast<std::uint8_t>(len >> 8);
    head[3] = static_cast<std::uint8_t>(nlen);
    head[4] = static_cast<std::uint8_t>(nlen >> 8);
}

ZlibDeflater::ZlibDeflater() = default;

ZlibDeflater::~ZlibDeflater() = default;

bool ZlibDeflater::takes(std::uint64_t size) {
    return stored_zlib_size(size) <= std::numeric_limits<std::uint32_t>::max();
}

bool ZlibDeflater::start(std::span<std::uint8_t> output) {
    if (!stream_) stream_.reset(new (std::nothrow) isal_zstream);
    if (!stream_) return false;
    isal_zstream& stream = *stream_;
    isal_deflate_init(&stream);
    stream.next_out = output.data();
    stream.avail_out = static_cast<std::uint32_t>(output.size());
    stream.level = 0;
    stream.gzip_flag = IGZIP_ZLIB;
    stream.flush = NO_FLUSH;
    return true;
}

bool ZlibDeflater::take(std::span<const std::uint8_t> input, bool last) {
    isal_zstream& stream = *stream_;
    stream.next_in = const_cast<std::uint8_t*>(input.data());
    stream.avail_in = static_cast<std::uint32_t>(input.size());
    stream.end_of_stream = last ? 1 : 0;
    if (isal_deflate(&stream) != COMP_OK) return false;
    // With room left, ISA-L takes the whole piece (and finishes the stream
    // after the last one); a full output means the stream outgrew it.
    if (stream.avail_in != 0) return false;
    return !last || stream.internal_state.state == ZSTATE_END;
}

std::size_t ZlibDeflater::length() const { return stream_->total_out; }

}  // namespace morvel
