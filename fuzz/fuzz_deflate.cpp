// Our deflate on arbitrary bytes cut into arbitrary pieces: every stream
// inflates (with zlib) to exactly its input, and a stream given only the
// room its stored form would take either fits there or is refused.
#include <fuzzer/FuzzedDataProvider.h>
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "png/zlib.hpp"
#include "support/check.hpp"

namespace {

using morvel::fuzz::require;

// Bytes drawn in stretches: some copied from the fuzz data, some one byte
// repeated, so that runs of every length and at every place come up.
std::vector<std::uint8_t> stretches(FuzzedDataProvider& input) {
    std::vector<std::uint8_t> bytes;
    while (input.remaining_bytes() > 0 && bytes.size() < (1u << 20)) {
        const std::size_t length = input.ConsumeIntegralInRange<std::size_t>(1, 600);
        if (input.ConsumeBool()) {
            bytes.insert(bytes.end(), length, input.ConsumeIntegral<std::uint8_t>());
        } else {
            const auto copied = input.ConsumeBytes<std::uint8_t>(length);
            bytes.insert(bytes.end(), copied.begin(), copied.end());
        }
    }
    return bytes;
}

// The stream of `input` cut into pieces of `piece` bytes, capped at `cap`;
// empty when it did not fit.
std::vector<std::uint8_t> compress(const std::vector<std::uint8_t>& input, std::size_t piece,
                                   std::size_t cap) {
    std::vector<std::uint8_t> out(cap + morvel::ZlibDeflater::slack);
    morvel::ZlibDeflater deflater;
    deflater.start({out.data(), cap});
    std::size_t at = 0;
    do {
        const std::size_t size = std::min(piece, input.size() - at);
        if (!deflater.take({input.data() + at, size}, at + size == input.size())) return {};
        at += size;
    } while (at < input.size());
    out.resize(deflater.length());
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::size_t piece = input.ConsumeIntegralInRange<std::size_t>(1, 70000);
    const std::vector<std::uint8_t> bytes = stretches(input);
    if (bytes.empty()) return 0;

    // Twice the input, and a whole block's codes for every piece: room for
    // any stream.
    const std::size_t pieces = (bytes.size() + piece - 1) / piece;
    const std::vector<std::uint8_t> stream =
        compress(bytes, piece, 2 * bytes.size() + 600 * pieces);
    require(!stream.empty(), "a stream fits into twice its input and its blocks' codes");
    std::vector<std::uint8_t> back(bytes.size() + 1);
    uLongf length = back.size();
    require(uncompress(back.data(), &length, stream.data(), stream.size()) == Z_OK,
            "zlib inflates the stream");
    back.resize(length);
    require(back == bytes, "the stream inflates to exactly its input");

    const std::vector<std::uint8_t> capped =
        compress(bytes, piece, morvel::stored_zlib_size(bytes.size()));
    require(capped.empty() || capped == stream, "a capped stream is the same stream or none");
    return 0;
}
