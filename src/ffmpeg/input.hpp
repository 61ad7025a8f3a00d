// Opening and probing an input, as both jobs do it, each with its own
// demuxer context.
#pragma once

#include <string>
#include <string_view>

#include "ffmpeg/owners.hpp"
#include "platform/error.hpp"

namespace morvel::ffmpeg {

// Opens `path` with no forced format and no options, then reads its stream
// information. An input that can be read only once is refused before it is
// opened, with "Input can be read only once: " + path. A failed open is the own message
// `open_failure` + path; a failed probe "Failed to retrieve stream info"; memory refused to either,
// even where FFmpeg carries on past it, memory_refused().
Result<FormatContextPtr> open_input(const std::string& path, std::string_view open_failure);

// The container's duration in seconds; 0.0 when it is not positive, which
// covers AV_NOPTS_VALUE too.
double duration_seconds(const AVFormatContext& context);

}  // namespace morvel::ffmpeg
