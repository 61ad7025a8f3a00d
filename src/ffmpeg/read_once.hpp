// Inputs that can be read only once. Each job opens the input by itself, so
// the report job would wait on such an input for ever, or read other bytes.
#pragma once

namespace morvel::ffmpeg {

// Whether FFmpeg would read `url` from a stream that cannot be read a second
// time: its pipe protocol, or through its file protocol a FIFO (a named
// pipe, /dev/stdin on a pipe) or a character device that cannot seek (a
// terminal). Decided without opening anything that could block; every other
// input, network URLs included, is left to FFmpeg.
bool readable_only_once(const char* url);

}  // namespace morvel::ffmpeg
