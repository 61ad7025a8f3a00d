/*
 * Clears errno before FFmpeg calls, then treats an ENOMEM answer or a leftover ENOMEM errno as
 * refused memory.
 */
#include "ffmpeg/memory.hpp"

#include <cerrno>

#include "ffmpeg/libav.hpp"

namespace morvel::ffmpeg {

void watch_for_refused_memory() noexcept { errno = 0; }

bool out_of_memory(int averror) noexcept { return averror == AVERROR(ENOMEM) || errno == ENOMEM; }

}  // namespace morvel::ffmpeg
