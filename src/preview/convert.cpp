#include "preview/convert.hpp"

#include <algorithm>
#include <cstdint>

#include "ffmpeg/libav.hpp"
#include "ffmpeg/owners.hpp"

namespace morvel {

namespace {

constexpr int bytes_per_pixel = 4;

// A pixel buffer's size is a signed 32-bit quantity: below 2^31 bytes.
bool fits_in_buffer(int width, int height) {
    constexpr std::uint64_t limit = std::uint64_t{1} << 31;
    if (width <= 0 || height <= 0) return true;  // libswscale refuses these itself
    return static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) *
               bytes_per_pixel <
           limit;
}

// libswscale's SIMD converters write whole blocks of pixels: into rows packed
// without padding they write past the buffer's end (narrow pictures) or leave
// the last columns unconverted (widths such as 854). They therefore write into
// a frame laid out by FFmpeg itself, with aligned and padded rows.
ffmpeg::FramePtr padded_rgba_frame(int width, int height) {
    ffmpeg::FramePtr frame{av_frame_alloc()};
    if (!frame) return {};
    frame->format = AV_PIX_FMT_RGBA;
    frame->width = width;
    frame->height = height;
    if (av_frame_get_buffer(frame.get(), 0) < 0) return {};
    return frame;
}

}  // namespace

Result<PixelBuffer> frame_to_rgba(const AVFrame& frame, int width, int height) {
    if (!fits_in_buffer(width, height)) return fail_own("Picture too large to convert");
    // A fresh context per frame: the frame's size and format may change mid-stream.
    const ffmpeg::SwsContextPtr context{
        sws_getContext(frame.width, frame.height, static_cast<AVPixelFormat>(frame.format), width,
                       height, AV_PIX_FMT_RGBA, 0, nullptr, nullptr, nullptr)};
    if (!context) return fail_own("Failed to create sws_context");

    const ffmpeg::FramePtr target = padded_rgba_frame(width, height);
    if (!target) return fail_own("Failed to allocate RGBA frame");
    const int rows = sws_scale(context.get(), frame.data, frame.linesize, 0, frame.height,
                               target->data, target->linesize);
    if (rows < 0) return fail_own("sws_scale failed");

    PixelBuffer buffer = PixelBuffer::zeroed(static_cast<std::size_t>(width) *
                                             static_cast<std::size_t>(height) * bytes_per_pixel);
    std::uint8_t* planes[4] = {};
    int line_sizes[4] = {};
    av_image_fill_arrays(planes, line_sizes, buffer.data(), AV_PIX_FMT_RGBA, width, height, 1);
    // Rows that libswscale did not write stay zero.
    av_image_copy_plane(planes[0], line_sizes[0], target->data[0], target->linesize[0],
                        line_sizes[0], std::min(rows, height));
    return buffer;
}

}  // namespace morvel
