/*
 * Builds small inputs by passing make_media a file name and an ffmpeg-style argument string, and
 * returns its result, which the tests use as a path. Also defines truncated and bit_flipped, which
 * behave as in damage.cpp.
 */
#include "hostile_media.hpp"

#include <random>

#include "support/media.hpp"

namespace morvel::test {

namespace {

// A 2-second 160x120 test pattern at 10 frames per second, placed in front of several recipes. The
// trailing space lets further options follow it.
const std::string testsrc = "-f lavfi -i testsrc=size=160x120:rate=10:duration=2 ";

}  // namespace

std::string faststart_mp4() {
    return make_media("hostile-faststart.mp4",
                      testsrc + "-f lavfi -i sine=duration=2 -c:v libx264 -g 5 -c:a aac "
                                "-movflags +faststart -shortest");
}

std::string plain_mkv() {
    return make_media("hostile-plain.mkv", testsrc + "-f lavfi -i sine=duration=2 -c:v mpeg4 "
                                                     "-g 5 -c:a libmp3lame -shortest");
}

// The size and offset are part of the file name, so each combination gets its own file.
std::string transport_stream(const std::string& size, int offset) {
    return make_media("hostile-" + size + "-" + std::to_string(offset) + ".ts",
                      "-f lavfi -i testsrc=size=" + size +
                          ":rate=10:duration=1 -c:v libx264 -g 5 -output_ts_offset " +
                          std::to_string(offset));
}

std::string still_png() {
    return make_media("hostile-still.png", "-f lavfi -i color=c=red:size=32x24 -frames:v 1");
}

std::string mp3_with_cover() {
    return make_media("hostile-cover.mp3",
                      "-f lavfi -i sine=duration=1 -f lavfi -i color=c=blue:size=32x32:duration=0.04 "
                      "-map 0:a -map 1:v -c:a libmp3lame -c:v mjpeg -disposition:v attached_pic "
                      "-id3v2_version 3");
}

std::string raw_h264() {
    return make_media("hostile-raw.h264", testsrc + "-c:v libx264 -f h264");
}

std::string truncated(const std::string& bytes, std::size_t length) {
    return bytes.substr(0, length);
}

// place ranges over every bit index, and each drawn index picks a byte and a bit within it. For
// example, bit 19 is byte 2 with mask 1<<3 = 8. A place drawn twice flips back, so fewer than
// flips bits may end up changed.
std::string bit_flipped(std::string bytes, std::uint32_t seed, int flips) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::size_t> place(0, bytes.size() * 8 - 1);
    for (int i = 0; i < flips; ++i) {
        const std::size_t bit = place(random);
        bytes[bit / 8] = static_cast<char>(bytes[bit / 8] ^ (1 << (bit % 8)));
    }
    return bytes;
}

}  // namespace morvel::test
