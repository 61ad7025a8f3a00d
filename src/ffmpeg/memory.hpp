// Telling memory that the system refused to FFmpeg from FFmpeg's other
// failures, which the jobs treat as "no frame here" or as a bad input.
#pragma once

namespace morvel::ffmpeg {

// Forgets memory refused so far (clears errno), so that out_of_memory()
// speaks only of the FFmpeg calls made after it.
void watch_for_refused_memory() noexcept;

// Whether FFmpeg's last call ran out of memory: it answered AVERROR(ENOMEM),
// or the system refused an allocation (errno ENOMEM, which nothing else
// leaves behind) since watch_for_refused_memory(), whatever the call then
// answered. FFmpeg passes some refusals on in other words: the H.264
// decoder as invalid data, the probe as the end of the input, leaving a
// stream's parameters unfilled.
bool out_of_memory(int averror) noexcept;

}  // namespace morvel::ffmpeg
