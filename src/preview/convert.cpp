#include "preview/convert.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "ffmpeg/libav.hpp"
#include "ffmpeg/memory.hpp"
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
// a frame laid out by FFmpeg itself, with aligned and padded rows, made once
// and kept in the canvas.
Result<AVFrame*> padded_rgba_frame(ffmpeg::FramePtr& padded, int width, int height) {
    AVFrame* kept = padded.get();
    if (kept != nullptr && kept->width == width && kept->height == height) return kept;
    ffmpeg::FramePtr frame{av_frame_alloc()};
    if (!frame) return fail(memory_refused());
    frame->format = AV_PIX_FMT_RGBA;
    frame->width = width;
    frame->height = height;
    if (av_frame_get_buffer(frame.get(), 0) < 0) return fail(memory_refused());
    padded = std::move(frame);
    return padded.get();
}

// Rows of whole 64-byte blocks are laid out alike packed and padded, so those
// pictures are converted straight into the buffer, which leaves room past its
// end for block writes, and skip a second picture's worth of memory.
bool rows_pack_like_padded(int width) { return width * bytes_per_pixel % 64 == 0; }

// Converts into the padded frame, then copies the rows that libswscale wrote
// into `planes`. Returns what sws_scale returned.
Result<int> scale_through_padded_frame(SwsContext* context, const AVFrame& frame,
                                       ffmpeg::FramePtr& padded, std::uint8_t* const planes[4],
                                       const int line_sizes[4], int width, int height) {
    const Result<AVFrame*> target = padded_rgba_frame(padded, width, height);
    if (!target) return fail(target.error());
    // libswscale's C converters leave the last column of an odd width
    // unwritten: cleared, it is transparent black, never an earlier picture
    // or whatever the fresh frame's memory held.
    std::memset(
        (*target)->data[0], 0,
        static_cast<std::size_t>((*target)->linesize[0]) * static_cast<std::size_t>(height));
    const int rows = sws_scale(context, frame.data, frame.linesize, 0, frame.height,
                               (*target)->data, (*target)->linesize);
    if (rows >= 0) {
        av_image_copy_plane(planes[0], line_sizes[0], (*target)->data[0], (*target)->linesize[0],
                            line_sizes[0], std::min(rows, height));
    }
    return rows;
}

// The picture is reused from capture to capture, so rows that libswscale did
// not write are cleared: they are transparent black, never an earlier picture.
void clear_rows_from(std::uint8_t* picture, std::size_t size, int row, int height, int line_size) {
    if (row >= height) return;
    const std::size_t offset = static_cast<std::size_t>(row) * static_cast<std::size_t>(line_size);
    std::memset(picture + offset, 0, size - offset);
}

}  // namespace

Status frame_to_rgba(const AVFrame& frame, int width, int height, RgbaCanvas& canvas) {
    if (!fits_in_buffer(width, height)) return fail_own("Picture too large to convert");
    // A fresh context per frame: the frame's size and format may change mid-stream.
    ffmpeg::watch_for_refused_memory();
    const ffmpeg::SwsContextPtr context{
        sws_getContext(frame.width, frame.height, static_cast<AVPixelFormat>(frame.format), width,
                       height, AV_PIX_FMT_RGBA, 0, nullptr, nullptr, nullptr)};
    // libswscale gives null both for what it cannot convert and for memory
    // that it was refused.
    if (!context && ffmpeg::out_of_memory(0)) return fail(memory_refused());
    if (!context) return fail_own("Failed to create sws_context");

    const std::size_t size =
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * bytes_per_pixel;
    if (canvas.picture_size_ != size) {
        // Below 2^31 bytes, so the tail room cannot overflow the size.
        Result<MemoryBlock> picture = MemoryBlock::zeroed(size + RgbaCanvas::tail_room);
        if (!picture) return fail(picture.error());
        canvas.picture_ = std::move(*picture);
        canvas.picture_size_ = size;
    }
    std::uint8_t* planes[4] = {};
    int line_sizes[4] = {};
    av_image_fill_arrays(planes, line_sizes, canvas.picture_.data(), AV_PIX_FMT_RGBA, width, height,
                         1);
    ffmpeg::watch_for_refused_memory();
    const Result<int> rows = rows_pack_like_padded(width)
                                 ? sws_scale(context.get(), frame.data, frame.linesize, 0,
                                             frame.height, planes, line_sizes)
                                 : scale_through_padded_frame(context.get(), frame, canvas.padded_,
                                                              planes, line_sizes, width, height);
    if (!rows) return fail(rows.error());
    if (ffmpeg::out_of_memory(*rows)) return fail(memory_refused());
    if (*rows < 0) return fail_own("sws_scale failed");
    clear_rows_from(canvas.picture_.data(), size, *rows, height, line_sizes[0]);
    return {};
}

}  // namespace morvel
