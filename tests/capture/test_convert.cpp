#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "ffmpeg/libav.hpp"
#include "ffmpeg/owners.hpp"
#include "preview/convert.hpp"

namespace morvel {
namespace {

// A YUV 4:2:0 frame of one flat colour.
ffmpeg::FramePtr flat_frame(int width, int height, std::uint8_t y, std::uint8_t u, std::uint8_t v) {
    ffmpeg::FramePtr frame{av_frame_alloc()};
    frame->width = width;
    frame->height = height;
    frame->format = AV_PIX_FMT_YUV420P;
    EXPECT_EQ(av_frame_get_buffer(frame.get(), 0), 0);
    const std::uint8_t values[3] = {y, u, v};
    for (int plane = 0; plane < 3; ++plane) {
        const int rows = plane == 0 ? height : (height + 1) / 2;
        std::memset(frame->data[plane], values[plane],
                    static_cast<std::size_t>(frame->linesize[plane]) * rows);
    }
    return frame;
}

std::string message_of(const Result<PixelBuffer>& result) {
    return result ? "success" : describe(result.error());
}

// The frame is read at its own size and written at the size asked for, every
// pixel of it: narrow pictures and widths that are no multiple of 8 included.
TEST(FrameToRgba, ConvertsAndScalesToTheRequestedSize) {
    struct Case {
        int frame_width, frame_height, width, height;
    };
    const Case cases[] = {
        {4, 2, 4, 2},         {8, 2, 8, 2}, {3, 2, 3, 2}, {162, 120, 162, 120},
        {854, 480, 854, 480}, {4, 2, 8, 6}, {4, 2, 2, 1}, {320, 240, 160, 120},
    };
    for (const Case& c : cases) {
        const ffmpeg::FramePtr white = flat_frame(c.frame_width, c.frame_height, 235, 128, 128);
        const Result<PixelBuffer> buffer = frame_to_rgba(*white, c.width, c.height);
        ASSERT_TRUE(buffer.has_value()) << message_of(buffer);
        ASSERT_EQ(buffer->size(), static_cast<std::size_t>(c.width * c.height * 4));
        const auto bytes = buffer->bytes();
        EXPECT_EQ(std::count_if(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b < 253; }),
                  0)
            << c.frame_width << "x" << c.frame_height << " to " << c.width << "x" << c.height;
    }
}

TEST(FrameToRgba, PixelsAreRedGreenBlueAlpha) {
    // Limited-range pure red in BT.601.
    const Result<PixelBuffer> red = frame_to_rgba(*flat_frame(4, 2, 81, 90, 240), 4, 2);
    ASSERT_TRUE(red.has_value()) << message_of(red);
    const std::uint8_t* pixel = red->data();
    EXPECT_GE(pixel[0], 250);
    EXPECT_LE(pixel[1], 5);
    EXPECT_LE(pixel[2], 5);
    EXPECT_EQ(pixel[3], 255);
}

TEST(FrameToRgba, RefusalsHaveTheirOwnMessages) {
    const ffmpeg::FramePtr white = flat_frame(4, 2, 235, 128, 128);
    ffmpeg::FramePtr unreadable_format = flat_frame(4, 2, 235, 128, 128);
    unreadable_format->format = AV_PIX_FMT_CUDA;  // a hardware surface: no planes to read
    struct Case {
        const AVFrame* frame;
        int width;
        int height;
        std::string expected;
    };
    const Case cases[] = {
        {white.get(), 0, 2, "\"Failed to create sws_context\""},
        {white.get(), 4, 0, "\"Failed to create sws_context\""},
        {unreadable_format.get(), 4, 2, "\"Failed to create sws_context\""},
        // 2^31 bytes: refused before any allocation.
        {white.get(), 32768, 16384, "\"Picture too large to convert\""},
        {white.get(), 2147483647, 2147483647, "\"Picture too large to convert\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(message_of(frame_to_rgba(*c.frame, c.width, c.height)), c.expected)
            << c.width << "x" << c.height;
    }
}

}  // namespace
}  // namespace morvel
