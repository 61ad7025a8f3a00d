/*
 * Encodes RGBA images with PngEncoder, writes them with write_png_file and reads the files back
 * through the test helpers' own decoder, chunk reader and inflater, comparing pixels and exact
 * byte layouts. Image pairs a name for failure messages with the pixel buffer; generators give
 * gradients, noise, noise under a gradient row and a rendered video frame. The fixture writes
 * every image to the same path in a temporary directory, so each write replaces the last and a
 * check must read the file before the next write. Further tests cover the stored fallback, zero
 * sizes, trailing buffer bytes, write failures, checksums and IDAT splitting.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "png/checksums.hpp"
#include "png/chunks.hpp"
#include "png/encoder.hpp"
#include "png/file.hpp"
#include "png/png_check.hpp"
#include "png/zlib.hpp"
#include "support/media.hpp"

namespace morvel {
namespace {

using test::read_file;

struct Image {
    std::string name;
    std::uint32_t width;
    std::uint32_t height;
    // Four bytes per pixel, row after row; the generators here fill exactly width × height × 4
    // bytes.
    std::vector<std::uint8_t> rgba;
};

// Smooth colour with a varying alpha: filters and deflate have work to do.
Image gradient(std::uint32_t width, std::uint32_t height) {
    Image image{"gradient " + std::to_string(width) + "x" + std::to_string(height), width, height,
                std::vector<std::uint8_t>(std::size_t{width} * height * 4)};
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint8_t* pixel = image.rgba.data() + (std::size_t{y} * width + x) * 4;
            // The casts wrap each channel modulo 256. Alpha falls by one per step right or down.
            // For example, pixel (2, 3) gets 6, 15, 35 and 250.
            pixel[0] = static_cast<std::uint8_t>(x * 3);
            pixel[1] = static_cast<std::uint8_t>(y * 5);
            pixel[2] = static_cast<std::uint8_t>((x + y) * 7);
            pixel[3] = static_cast<std::uint8_t>(255 - x - y);
        }
    }
    return image;
}

Image noise_image(std::uint32_t width, std::uint32_t height) {
    return {"noise", width, height, test::noise(std::size_t{width} * height * 4, width)};
}

// Noise under a smooth row, tall enough to be compressed in many pieces:
// the first ones, the smooth row among them, fit, and only the later ones
// make the stream outgrow the stored form.
Image noise_under_gradient(std::uint32_t width, std::uint32_t height) {
    Image image = noise_image(width, height);
    const Image top = gradient(width, 1);
    // Overwrites only the first row with a gradient row of the same width.
    std::copy(top.rgba.begin(), top.rgba.end(), image.rgba.begin());
    image.name = "noise under gradient";
    return image;
}

Image video_frame() {
    const std::string path =
        test::make_media("testsrc2-160x120.rgba",
                         "-f lavfi -i testsrc2=size=160x120 -frames:v 1 -pix_fmt rgba -f rawvideo");
    const std::string bytes = read_file(path);
    return {"video frame", 160, 120, std::vector<std::uint8_t>(bytes.begin(), bytes.end())};
}

// Size of the filtered rows before compression: one filter-type byte per row plus four per pixel.
// For example, 300 × 2 gives 2 × 1201 = 2402. The sum is computed in 64 bits so large images
// cannot wrap it.
std::uint64_t filtered_size(const Image& image) {
    return std::uint64_t{image.height} * (1 + std::uint64_t{image.width} * 4);
}

// Encodes and writes each image as a file, so that the independent decoder
// reads what a run leaves on disk.
class PngEncoderTest : public ::testing::Test {
protected:
    // Reports failures with EXPECT, because ASSERT cannot be used in a function that returns a
    // value. It still returns the path when encoding fails, so the caller goes on to its own
    // checks.
    std::string write(const Image& image) {
        const std::string path = dir_ / "image.png";
        const auto png = encoder_.encode(image.rgba, image.width, image.height);
        EXPECT_TRUE(png) << image.name << ": " << describe(png.error());
        if (!png) return path;
        const auto written = write_png_file(path, *png, image.width, image.height);
        EXPECT_TRUE(written) << image.name << ": " << describe(written.error());
        return path;
    }

    test::TempDir dir_;
    PngEncoder encoder_;
};

std::vector<Image> sample_images() {
    std::vector<Image> images = {video_frame(), noise_image(64, 48), gradient(1, 1),
                                 noise_image(1, 1)};
    // Widths around the vector sizes leave every kind of tail.
    for (std::uint32_t width : {2u, 3u, 5u, 7u, 8u, 9u, 15u, 17u, 33u, 100u}) {
        images.push_back(gradient(width, 9));
    }
    // Rows are filtered and compressed a few hundred kilobytes at a time:
    // the rows at a piece boundary still see the row above them.
    images.push_back(gradient(400, 450));
    return images;
}

TEST_F(PngEncoderTest, EveryFileDecodesToTheSamePixels) {
    for (const Image& image : sample_images()) {
        const std::string path = write(image);
        const auto decoded = test::decode_png(path);
        ASSERT_TRUE(decoded.ok) << image.name << ": " << decoded.message;
        // An image's IDAT stream must never be longer than the stored form of its filtered rows.
        EXPECT_LE(test::idat_stream(test::read_chunks(read_file(path))).size(),
                  stored_zlib_size(filtered_size(image)))
            << image.name;
        EXPECT_EQ(decoded.width, image.width) << image.name;
        EXPECT_EQ(decoded.height, image.height) << image.name;
        EXPECT_EQ(decoded.rgba, image.rgba) << image.name;
    }
}

TEST_F(PngEncoderTest, ChunksAreIhdrIdatIend) {
    const Image image = gradient(300, 2);
    const std::string file = read_file(write(image));
    const auto chunks = test::read_chunks(file);
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0].type, "IHDR");
    EXPECT_EQ(chunks[1].type, "IDAT");
    EXPECT_EQ(chunks[2].type, "IEND");
    for (const auto& chunk : chunks) EXPECT_TRUE(chunk.crc_ok) << chunk.type;
    EXPECT_EQ(chunks[2].data, "");
    // The 13 IHDR data bytes expected for this image. The length argument keeps the embedded zero
    // bytes.
    const std::string ihdr("\0\0\x01\x2c\0\0\0\x02\x08\x06\0\0\0", 13);
    // The first 33 bytes are the 8-byte signature, IHDR's length and type, its 13 data bytes and
    // its CRC. The CRC is taken from the file itself, since crc_ok already checks it.
    EXPECT_EQ(file.substr(0, 33),
              std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16) + ihdr + file.substr(29, 4));
    EXPECT_EQ(chunks[0].data, ihdr);
    // The file must end with the 12 bytes of an empty IEND chunk: zero length, type and CRC.
    EXPECT_EQ(file.substr(file.size() - 12), std::string("\0\0\0\0IEND\xae\x42\x60\x82", 12));
}

TEST_F(PngEncoderTest, CompressedDataIsAFilteredZlibStreamWithinTheStoredBound) {
    for (const Image& image : {video_frame(), gradient(100, 9), gradient(400, 450)}) {
        const std::string zlib = test::idat_stream(test::read_chunks(read_file(write(image))));
        ASSERT_GE(zlib.size(), 2u);
        EXPECT_EQ(zlib.substr(0, 2), "\x78\x01") << image.name;
        EXPECT_LT(zlib.size(), stored_zlib_size(filtered_size(image))) << image.name;
        const std::string rows = test::inflate(zlib, filtered_size(image));
        ASSERT_EQ(rows.size(), filtered_size(image)) << image.name;
        for (std::size_t y = 0; y < image.height; ++y) {
            // Each row starts at y × (1 + width × 4). Only types 1 to 4 pass, so no row of these
            // images may be left unfiltered.
            const int type = rows[y * (1 + image.width * 4)];
            EXPECT_TRUE(type >= 1 && type <= 4) << image.name << " row " << y;
        }
    }
}

// The exact stored form: header, 65,535-byte blocks, the last one final,
// rows unfiltered, Adler-32.
void expect_stored(const Image& image, const std::string& zlib) {
    // 256 × 128 noise, for example, gives 128 × 1025 = 131,200 bytes, stored as blocks of 65,535,
    // 65,535 and 130.
    const std::uint64_t n = filtered_size(image);
    ASSERT_EQ(zlib.size(), stored_zlib_size(n)) << image.name;
    EXPECT_EQ(zlib.substr(0, 2), "\x78\x01");
    std::string rows;
    std::size_t offset = 2;
    while (rows.size() < n) {
        const std::size_t length = std::min<std::uint64_t>(n - rows.size(), 65535);
        const bool last = rows.size() + length == n;
        std::uint8_t head[5];
        // Each block head is rebuilt and compared byte for byte. Its first byte is 1 only on the
        // last block.
        stored_block_head(head, length, last);
        ASSERT_EQ(zlib.substr(offset, 5), std::string(head, head + 5));
        EXPECT_EQ(head[0], last ? 1 : 0);
        rows += zlib.substr(offset + 5, length);
        offset += 5 + length;
    }
    std::string expected;
    const std::size_t row_len = std::size_t{image.width} * 4;
    for (std::size_t y = 0; y < image.height; ++y) {
        // An unfiltered row starts with a zero filter byte.
        expected += '\0';
        expected.append(reinterpret_cast<const char*>(image.rgba.data()) + y * row_len, row_len);
    }
    EXPECT_EQ(rows, expected) << image.name;
    // The same bytes must also come out of the independent inflater, not only from walking the
    // block heads.
    EXPECT_EQ(test::inflate(zlib, n), expected) << image.name;
}

TEST_F(PngEncoderTest, NoiseAndTinyImagesTakeTheStoredForm) {
    // 256 × 128 noise spans several stored blocks.
    for (const Image& image : {noise_image(256, 128), noise_image(1, 1), gradient(1, 1),
                               noise_under_gradient(256, 3000)}) {
        const auto chunks = test::read_chunks(read_file(write(image)));
        ASSERT_EQ(chunks.size(), 3u) << image.name;
        expect_stored(image, test::idat_stream(chunks));
    }
}

TEST_F(PngEncoderTest, OneByOneImageIsOneRowOfFiveBytes) {
    const Image image = gradient(1, 1);
    const std::string zlib = test::idat_stream(test::read_chunks(read_file(write(image))));
    // One row: a zero filter byte, then the four pixel bytes.
    EXPECT_EQ(test::inflate(zlib, 5),
              std::string("\0", 1) + std::string(image.rgba.begin(), image.rgba.end()));
}

TEST_F(PngEncoderTest, ZeroSizesAreRefusedWidthFirst) {
    const Image image = gradient(6, 4);
    // Each zero-size case must be refused with the exact description given for it.
    for (const test::ZeroSize& c : test::zero_sizes) {
        const auto png = encoder_.encode(image.rgba, c.width, c.height);
        ASSERT_FALSE(png) << c.width << "x" << c.height;
        EXPECT_EQ(describe(png.error()), c.description);
    }
}

// Bytes past width × 4 × height belong to the caller and change nothing.
TEST_F(PngEncoderTest, ReadsOnlyTheImagesBytesOfALongerBuffer) {
    const Image image = gradient(6, 4);
    std::vector<std::uint8_t> longer = image.rgba;
    // 100 trailing 0xAB bytes that the encoder must not read.
    longer.resize(longer.size() + 100, 0xAB);
    const auto exact = encoder_.encode(image.rgba, image.width, image.height);
    ASSERT_TRUE(exact);
    // Copied before encoding again, so the comparison does not rest on what the first result
    // points to once the encoder runs a second time.
    const std::vector<std::uint8_t> first(exact->begin(), exact->end());
    const auto padded = encoder_.encode(longer, image.width, image.height);
    ASSERT_TRUE(padded);
    EXPECT_TRUE(std::ranges::equal(first, *padded));
}

TEST_F(PngEncoderTest, FailedOpenWrapsTheOsError) {
    const auto png = encoder_.encode(gradient(2, 2).rgba, 2, 2);
    ASSERT_TRUE(png);
    // The target path is the temporary directory itself, so opening it for writing fails.
    const auto written = write_png_file(dir_.path(), *png, 2, 2);
    ASSERT_FALSE(written);
    EXPECT_EQ(describe(written.error()),
              R"(IoError(Os { code: 21, kind: IsADirectory, message: "Is a directory" }))");
}

TEST_F(PngEncoderTest, FailedWritesGiveTheSystemMessage) {
    for (const Image& image : {gradient(2, 2), noise_image(200, 200)}) {
        const auto png = encoder_.encode(image.rgba, image.width, image.height);
        ASSERT_TRUE(png) << image.name;
        // /dev/full accepts the open but fails the write for lack of space. A tiny image and a 200
        // × 200 noise image are both tried.
        const auto written = write_png_file("/dev/full", *png, image.width, image.height);
        ASSERT_FALSE(written);
        EXPECT_EQ(
            describe(written.error()),
            R"x(IoError(Custom { kind: Other, error: "No space left on device (os error 28)" }))x")
            << image.name;
    }
}

TEST(PngChecksums, KnownAnswers) {
    const std::string digits = "123456789";
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(digits.data()),
                                              digits.size());
    EXPECT_EQ(morvel::crc32(0, bytes), 0xCBF43926u);
    // The split calls show that each checksum continues from a running value. CRC-32 starts from 0
    // and Adler-32 from 1, and empty input leaves Adler-32 at 1.
    EXPECT_EQ(morvel::crc32(morvel::crc32(0, bytes.first(4)), bytes.subspan(4)), 0xCBF43926u);
    EXPECT_EQ(adler32(1, bytes), 0x091E01DEu);
    EXPECT_EQ(adler32(adler32(1, bytes.first(3)), bytes.subspan(3)), 0x091E01DEu);
    EXPECT_EQ(adler32(1, {}), 1u);
    const std::vector<std::uint8_t> ff(100000, 0xFF);  // past the modulus many times over
    EXPECT_EQ(adler32(1, ff), 0x149A302Cu);
}

TEST(PngChunks, LongStreamsAreCutIntoChunksOfTheLimit) {
    const auto bytes = test::noise(25, 3);
    // 25 bytes under a limit of 10 make three chunks of 10, 10 and 5 bytes. Each chunk adds 12
    // bytes of length, type and CRC, so the total is 25 + 36.
    ASSERT_EQ(idat_size(bytes.size(), 10), 25u + 3 * 12);
    PngOutput png;
    ASSERT_TRUE(png.reset(idat_size(bytes.size(), 10)));
    IdatWriter idat(png, bytes.size(), 10);
    const std::span<const std::uint8_t> all(bytes);
    // The two writes of 7 and 18 bytes cross the chunk boundary at 10, so a chunk must carry over
    // from one call to the next.
    idat.write(all.first(7));
    idat.write(all.subspan(7));
    idat.finish();
    ASSERT_EQ(png.bytes().size(), idat_size(bytes.size(), 10));
    const auto written = png.bytes();
    // The output holds chunks only, so the signature is prepended for read_chunks.
    const auto chunks =
        test::read_chunks("\x89PNG\r\n\x1a\n" + std::string(written.begin(), written.end()));
    ASSERT_EQ(chunks.size(), 3u);
    std::string joined;
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(chunks[i].type, "IDAT");
        EXPECT_TRUE(chunks[i].crc_ok);
        EXPECT_EQ(chunks[i].data.size(), i < 2 ? 10u : 5u);
        joined += chunks[i].data;
    }
    EXPECT_EQ(joined, std::string(bytes.begin(), bytes.end()));
}

}  // namespace
}  // namespace morvel
