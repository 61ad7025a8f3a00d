#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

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

using Picture = std::vector<std::uint8_t>;

// One conversion into a canvas of its own.
Result<Picture> convert(const AVFrame& frame, int width, int height) {
    RgbaCanvas canvas;
    if (Status converted = frame_to_rgba(frame, width, height, canvas); !converted) {
        return std::unexpected(std::move(converted.error()));
    }
    return Picture(canvas.picture().begin(), canvas.picture().end());
}

std::string message_of(const Result<Picture>& result) {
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
        const Result<Picture> buffer = convert(*white, c.width, c.height);
        ASSERT_TRUE(buffer.has_value()) << message_of(buffer);
        ASSERT_EQ(buffer->size(), static_cast<std::size_t>(c.width * c.height * 4));
        const Picture& bytes = *buffer;
        EXPECT_EQ(std::count_if(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b < 253; }),
                  0)
            << c.frame_width << "x" << c.frame_height << " to " << c.width << "x" << c.height;
    }
}

TEST(FrameToRgba, PixelsAreRedGreenBlueAlpha) {
    // Limited-range pure red in BT.601.
    const Result<Picture> red = convert(*flat_frame(4, 2, 81, 90, 240), 4, 2);
    ASSERT_TRUE(red.has_value()) << message_of(red);
    const std::uint8_t* pixel = red->data();
    EXPECT_GE(pixel[0], 250);
    EXPECT_LE(pixel[1], 5);
    EXPECT_LE(pixel[2], 5);
    EXPECT_EQ(pixel[3], 255);
}

// A YUV 4:2:0 frame whose every byte differs from its neighbours, so that a
// misplaced or unconverted pixel shows.
ffmpeg::FramePtr busy_frame(int width, int height) {
    ffmpeg::FramePtr frame = flat_frame(width, height, 0, 0, 0);
    for (int plane = 0; plane < 3; ++plane) {
        const int rows = plane == 0 ? height : (height + 1) / 2;
        for (int row = 0; row < rows; ++row) {
            for (int x = 0; x < frame->linesize[plane]; ++x) {
                frame->data[plane][row * frame->linesize[plane] + x] =
                    static_cast<std::uint8_t>(x * 37 + row * 11 + plane * 101);
            }
        }
    }
    return frame;
}

// What libswscale writes into a frame that FFmpeg lays out itself, its rows
// packed one after the other.
std::vector<std::uint8_t> reference_rgba(const AVFrame& frame, int width, int height) {
    const ffmpeg::SwsContextPtr context{
        sws_getContext(frame.width, frame.height, static_cast<AVPixelFormat>(frame.format), width,
                       height, AV_PIX_FMT_RGBA, 0, nullptr, nullptr, nullptr)};
    ffmpeg::FramePtr target{av_frame_alloc()};
    target->format = AV_PIX_FMT_RGBA;
    target->width = width;
    target->height = height;
    EXPECT_EQ(av_frame_get_buffer(target.get(), 0), 0);
    EXPECT_EQ(sws_scale(context.get(), frame.data, frame.linesize, 0, frame.height, target->data,
                        target->linesize),
              height);
    std::vector<std::uint8_t> packed(static_cast<std::size_t>(width) * height * 4);
    av_image_copy_plane(packed.data(), width * 4, target->data[0], target->linesize[0], width * 4,
                        height);
    return packed;
}

// Rows of whole 64-byte blocks are converted straight into the buffer, the
// others through a padded frame: both give what a padded frame holds.
TEST(FrameToRgba, EveryRowLayoutGivesThePaddedFramesPixels) {
    struct Case {
        int width, height;
    };
    const Case cases[] = {{16, 2}, {64, 6}, {1920, 4}, {3840, 2}, {854, 6}, {3, 2}, {24, 4}};
    for (const Case& c : cases) {
        const ffmpeg::FramePtr frame = busy_frame(c.width, c.height);
        const Result<Picture> buffer = convert(*frame, c.width, c.height);
        ASSERT_TRUE(buffer.has_value()) << message_of(buffer);
        const std::vector<std::uint8_t> expected = reference_rgba(*frame, c.width, c.height);
        EXPECT_TRUE(std::ranges::equal(*buffer, expected)) << c.width << "x" << c.height;
    }
}

// The canvas is reused from capture to capture: each conversion leaves
// exactly its own picture, straight or through the padded frame.
// Also with libswscale's plain C converters (what machines without its SIMD
// code run), which leave an odd width's last column unwritten.
TEST(FrameToRgba, AReusedCanvasHoldsOnlyTheLatestPicture) {
    for (const int cpu_flags : {-1, 0}) {
        av_force_cpu_flags(cpu_flags);
        for (const int width : {64, 854, 3}) {
            RgbaCanvas canvas;
            ASSERT_TRUE(frame_to_rgba(*busy_frame(width, 6), width, 6, canvas));
            const ffmpeg::FramePtr red = flat_frame(width, 6, 81, 90, 240);
            ASSERT_TRUE(frame_to_rgba(*red, width, 6, canvas));
            const Result<Picture> fresh = convert(*red, width, 6);
            ASSERT_TRUE(fresh.has_value()) << message_of(fresh);
            EXPECT_TRUE(std::ranges::equal(canvas.picture(), *fresh))
                << width << (cpu_flags == 0 ? " without SIMD" : "");
        }
    }
    av_force_cpu_flags(-1);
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
        EXPECT_EQ(message_of(convert(*c.frame, c.width, c.height)), c.expected)
            << c.width << "x" << c.height;
    }
}

}  // namespace
}  // namespace morvel
