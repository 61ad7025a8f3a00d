// The report records: plain values, filled by probing and written as the
// text of info.json. Field order is the order of the JSON members.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/json_writer.hpp"

namespace morvel {

struct VideoStreamInfo {
    std::int32_t index = 0;
    std::string codec_name;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::string pix_fmt;
    double avg_frame_rate = 0.0;
    std::string language;
    std::int32_t profile = 0;
    std::int32_t level = 0;
    std::int64_t bit_rate = 0;
    std::int32_t rotation = 0;

    void write_json(JsonWriter& json) const;
};

struct AudioStreamInfo {
    std::int32_t index = 0;
    std::string codec_name;
    std::int32_t sample_rate = 0;
    std::int32_t channels = 0;
    std::int64_t bit_rate = 0;
    std::string language;

    void write_json(JsonWriter& json) const;
};

// Tag name and value.
using MetadataPair = std::pair<std::string, std::string>;

struct VideoInfo {
    std::string format_name;
    double duration_seconds = 0.0;
    std::int64_t bit_rate = 0;
    std::vector<MetadataPair> metadata;
    std::vector<VideoStreamInfo> video_streams;
    std::vector<AudioStreamInfo> audio_streams;

    void write_json(JsonWriter& json) const;
};

// The complete text of info.json for `info`.
std::string report_text(const VideoInfo& info);

}  // namespace morvel
