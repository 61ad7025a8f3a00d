// The floor for morvel's end-to-end benchmark: opens the video and grabs one
// frame at each of the N capture times with morvel's own code (flush, seek
// to the key frame at or before the time, decode until the first frame). No
// conversion, no PNG, no report, so morvel's time above this is our own.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "ffmpeg/libav.hpp"
#include "preview/preview.hpp"
#include "preview/seek_decode.hpp"

int main(int argc, char** argv) {
    std::uint64_t count = 0;
    if (argc != 3 ||
        std::from_chars(argv[2], argv[2] + std::strlen(argv[2]), count).ec != std::errc{}) {
        std::fputs("usage: decode_floor VIDEO COUNT\n", stderr);
        return 2;
    }
    av_log_set_level(AV_LOG_PANIC);
    morvel::Result<morvel::VideoDecoder> decoder = morvel::open_video(argv[1]);
    if (!decoder) {
        std::fprintf(stderr, "decode_floor: %s\n", morvel::describe(decoder.error()).c_str());
        return 1;
    }
    // Like morvel, nothing is grabbed without a positive duration.
    const double duration = decoder->duration_seconds;
    const auto times = morvel::capture_times(duration > 0.0 ? count : 0, duration);
    if (!times) return 1;
    std::uint64_t decoded = 0;
    for (const double time : *times) {
        const auto frame = morvel::grab_frame_at_time(*decoder, time);
        if (!frame) return 1;
        decoded += *frame ? 1 : 0;
    }
    // Shows that every capture time gave a frame.
    std::printf("%llu of %llu frames decoded\n", static_cast<unsigned long long>(decoded),
                static_cast<unsigned long long>(count));
    return 0;
}
