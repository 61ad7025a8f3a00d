/*
 * Renders the report records as JSON through JsonWriter: each record is one object whose members
 * follow its field order, nested lists hold the stream objects, and report_text turns a whole
 * VideoInfo into the text of info.json.
 */
#include "video_info/models.hpp"

#include <concepts>

namespace morvel {

namespace {

// A string member; std::string fields bind to this overload through string_view.
void member(JsonWriter& json, std::string_view key, std::string_view text) {
    json.key(key);
    json.string(text);
}

// An exact match for every integer type, so index, profile and bit_rate go out as integers;
// without it they would convert to double and be written as numbers.
template <std::integral Integer>
void member(JsonWriter& json, std::string_view key, Integer value) {
    json.key(key);
    json.integer(value);
}

void member(JsonWriter& json, std::string_view key, double value) {
    json.key(key);
    json.number(value);
}

// An empty vector still writes its key with [].
template <class Record>
void list_member(JsonWriter& json, std::string_view key, const std::vector<Record>& records) {
    json.key(key);
    json.begin_array();
    for (const Record& record : records) record.write_json(json);
    json.end_array();
}

void metadata_member(JsonWriter& json, const std::vector<MetadataPair>& metadata) {
    json.key("metadata");
    json.begin_array();
    // Pairs stay arrays, not object members, so their order and any repeated name survive:
    // [["title", "x"], ["artist", "y"]].
    for (const auto& [name, value] : metadata) {
        json.begin_array();
        json.string(name);
        json.string(value);
        json.end_array();
    }
    json.end_array();
}

}  // namespace

void VideoStreamInfo::write_json(JsonWriter& json) const {
    json.begin_object();
    member(json, "index", index);
    member(json, "codec_name", codec_name);
    member(json, "width", width);
    member(json, "height", height);
    member(json, "pix_fmt", pix_fmt);
    member(json, "avg_frame_rate", avg_frame_rate);
    member(json, "language", language);
    member(json, "profile", profile);
    member(json, "level", level);
    member(json, "bit_rate", bit_rate);
    member(json, "rotation", rotation);
    json.end_object();
}

void AudioStreamInfo::write_json(JsonWriter& json) const {
    json.begin_object();
    member(json, "index", index);
    member(json, "codec_name", codec_name);
    member(json, "sample_rate", sample_rate);
    member(json, "channels", channels);
    member(json, "bit_rate", bit_rate);
    member(json, "language", language);
    json.end_object();
}

void VideoInfo::write_json(JsonWriter& json) const {
    json.begin_object();
    member(json, "format_name", format_name);
    member(json, "duration_seconds", duration_seconds);
    member(json, "bit_rate", bit_rate);
    metadata_member(json, metadata);
    list_member(json, "video_streams", video_streams);
    list_member(json, "audio_streams", audio_streams);
    json.end_object();
}

std::string report_text(const VideoInfo& info) {
    JsonWriter json;
    info.write_json(json);
    return json.take();
}

}  // namespace morvel
