/*
 * Builds the image data's zlib stream in either of two forms. ZlibDeflater writes the two-byte
 * header into its output, lets DeflateWriter fill what follows up to four bytes short of the end,
 * and on the last piece puts the Adler-32 right behind the blocks. write_stored instead sends
 * filter byte 0 and each row through StoredStream, which cuts them into stored blocks of at most
 * 65,535 bytes, each led by stored_block_head, straight into an IdatWriter.
 */
#include "png/zlib.hpp"

#include <algorithm>
#include <iterator>

#include "png/byte_order.hpp"
#include "png/checksums.hpp"
#include "png/chunks.hpp"
#include "png/filter.hpp"

namespace morvel {

namespace {

// Streams the stored form into IDAT chunks, cut into blocks of 65,535
// bytes, with no copy of the image in between.
class StoredStream {
public:
    StoredStream(IdatWriter& idat, std::uint64_t length) : idat_(idat), left_(length) {}

    void write(std::span<const std::uint8_t> bytes) {
        adler_ = adler32(adler_, bytes);
        while (!bytes.empty()) {
            if (block_left_ == 0) begin_block();
            const auto piece = bytes.first(std::min(bytes.size(), block_left_));
            idat_.write(piece);
            block_left_ -= piece.size();
            bytes = bytes.subspan(piece.size());
        }
    }

    std::uint32_t adler() const { return adler_; }

private:
    void begin_block() {
        block_left_ = static_cast<std::size_t>(std::min<std::uint64_t>(left_, stored_block_max));
        left_ -= block_left_;
        std::uint8_t head[5];
        stored_block_head(head, block_left_, left_ == 0);
        idat_.write(head);
    }

    IdatWriter& idat_;
    std::uint64_t left_;
    std::size_t block_left_ = 0;
    std::uint32_t adler_ = 1;
};

}  // namespace

// LEN and its ones' complement NLEN follow little-endian: length 4,465 (0x1171) gives the bytes
// 0x71 0x11 0xEE 0x8E.
void stored_block_head(std::uint8_t head[5], std::size_t length, bool final) {
    const auto len = static_cast<std::uint16_t>(length);
    const auto nlen = static_cast<std::uint16_t>(~len);
    head[0] = final ? 1 : 0;  // BFINAL, block type 00 (stored)
    head[1] = static_cast<std::uint8_t>(len);
    head[2] = static_cast<std::uint8_t>(len >> 8);
    head[3] = static_cast<std::uint8_t>(nlen);
    head[4] = static_cast<std::uint8_t>(nlen >> 8);
}

void write_stored(IdatWriter& idat, std::span<const std::uint8_t> rgba, std::size_t row_len,
                  std::uint64_t filtered_size) {
    idat.write(zlib_header);
    StoredStream stream(idat, filtered_size);
    constexpr std::uint8_t unfiltered[1] = {filter_none};
    for (std::size_t offset = 0; offset < rgba.size(); offset += row_len) {
        stream.write(unfiltered);
        stream.write(rgba.subspan(offset, row_len));
    }
    std::uint8_t adler[4];
    put_u32_be(adler, stream.adler());
    idat.write(adler);
}

void ZlibDeflater::start(std::span<std::uint8_t> output) {
    output_ = output;
    std::copy(std::begin(zlib_header), std::end(zlib_header), output.data());
    // For 27 filtered bytes the stored size is 2 + 5 + 27 + 4 = 38, so the blocks may fill 32; an
    // output of 6 bytes or fewer leaves them none.
    constexpr std::size_t framing = sizeof zlib_header + 4;  // the header and Adler-32
    blocks_.start(output.data() + sizeof zlib_header,
                  output.size() > framing ? output.size() - framing : 0);
}

bool ZlibDeflater::take(std::span<const std::uint8_t> input, bool last) {
    if (!blocks_.write(input, last)) return false;
    // Only the last piece writes the checksum, since only then does blocks_.adler() cover all the
    // input.
    if (last) put_u32_be(output_.data() + sizeof zlib_header + blocks_.length(), blocks_.adler());
    return true;
}

// The header, the deflate blocks and the four-byte Adler-32.
std::size_t ZlibDeflater::length() const { return sizeof zlib_header + blocks_.length() + 4; }

}  // namespace morvel
