// The one place where FFmpeg's C headers are included.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/cpu.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace morvel::ffmpeg {

// AV_TIME_BASE units as a time base: AV_TIME_BASE_Q is a C compound literal,
// which C++ does not have.
inline constexpr AVRational microseconds{1, AV_TIME_BASE};

}  // namespace morvel::ffmpeg
