// Probing: opens the input a second time, on a demuxer context of its own,
// and reads the container and its video and audio streams into a VideoInfo.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ffmpeg/libav.hpp"
#include "platform/error.hpp"
#include "video_info/models.hpp"

namespace morvel {

// The report record for `video`; the input is closed again on every path.
Result<VideoInfo> extract_video_info(const std::string& video);

// The name of FFmpeg's decoder for `codec_id`, or else the id's identifier
// as FFmpeg's header spells it ("AV_CODEC_ID_VVC").
std::string lookup_codec_name(AVCodecID codec_id);

// The identifier of `codec_id` in FFmpeg's AVCodecID enumeration; a value
// shared with a FIRST_* range marker gives the codec's identifier. Empty for
// a value outside the enumeration.
std::string_view codec_id_identifier(AVCodecID codec_id);

// The display rotation in whole degrees, 0..360, from the first two words
// (16.16 fixed point) of a display matrix.
std::int32_t rotation_from_matrix(std::int32_t m0, std::int32_t m1);

}  // namespace morvel
