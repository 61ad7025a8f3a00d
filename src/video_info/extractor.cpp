/*
 * Opens an input once, copies its container fields, its title and artist tags and each video or
 * audio stream's codec parameters into a VideoInfo; the opened context lives only inside
 * extract_video_info. Every text taken from FFmpeg passes through lossy_text, so the report holds
 * only well-formed UTF-8. Codec ids become decoder names or enumeration identifiers, pixel formats
 * become names and display matrices become whole-degree rotations.
 */
#include "video_info/extractor.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <numbers>

#include "ffmpeg/input.hpp"
#include "ffmpeg/owners.hpp"
#include "text/utf8.hpp"

namespace morvel {

namespace {

struct CodecIdName {
    AVCodecID id;
    const char* name;
};

// Searched front to back by codec_id_identifier, so the first entry for an id wins.
constexpr CodecIdName codec_id_names[] = {
#include "codec_id_names.inc"
};

// Pixel formats at or beyond this count have no name in the FFmpeg we
// were built for; the test is unsigned so that negative formats fail too.
constexpr unsigned pixel_format_count = 206;
// The build fails if FFmpeg's AV_PIX_FMT_NB differs from the count above.
static_assert(pixel_format_count == AV_PIX_FMT_NB);

// A display matrix is nine 32-bit words.
constexpr std::size_t display_matrix_size = 9 * sizeof(std::int32_t);

// FFmpeg's strings are NUL-terminated bytes of any encoding; a null
// pointer means "none".
std::string lossy_text(const char* text) { return text ? utf8::lossy(text) : std::string(); }

// `key` looked up case-insensitively; null when there is no such entry.
const AVDictionaryEntry* find_tag(const AVDictionary* dictionary, const char* key) {
    if (dictionary == nullptr) return nullptr;
    // With a null previous entry and flags 0, the first matching entry is returned.
    return av_dict_get(dictionary, key, nullptr, 0);
}

std::string language_of(const AVStream& stream) {
    const AVDictionaryEntry* entry = find_tag(stream.metadata, "language");
    return entry ? lossy_text(entry->value) : std::string();
}

std::vector<MetadataPair> container_tags(const AVDictionary* dictionary) {
    std::vector<MetadataPair> tags;
    // Only these two tags, in this order; the key written is this lower-case literal, whatever
    // case the file used.
    for (const char* key : {"title", "artist"}) {
        if (const AVDictionaryEntry* entry = find_tag(dictionary, key)) {
            tags.emplace_back(key, lossy_text(entry->value));
        }
    }
    return tags;
}

std::int32_t stream_rotation(const AVStream& stream) {
    std::size_t size = 0;
    const std::uint8_t* matrix = av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    // No matrix, or one shorter than nine words, counts as no rotation.
    if (matrix == nullptr || size < display_matrix_size) return 0;
    std::int32_t words[2];
    // memcpy reads the two words without relying on the side data's alignment.
    std::memcpy(words, matrix, sizeof words);
    return rotation_from_matrix(words[0], words[1]);
}

std::string pixel_format_name(int format) {
    // AV_PIX_FMT_NONE, which is -1, becomes 4294967295 here and so gets an empty name.
    if (static_cast<unsigned>(format) >= pixel_format_count) return {};
    return lossy_text(av_get_pix_fmt_name(static_cast<AVPixelFormat>(format)));
}

double frame_rate(AVRational rate) {
    // A zero denominator, as in the 0/0 FFmpeg gives for an unknown rate, yields 0.
    if (rate.den == 0) return 0.0;
    return static_cast<double>(rate.num) / static_cast<double>(rate.den);
}

VideoStreamInfo video_stream(const AVStream& stream, std::string language) {
    const AVCodecParameters& parameters = *stream.codecpar;
    return VideoStreamInfo{
        .index = stream.index,
        .codec_name = lookup_codec_name(parameters.codec_id),
        .width = parameters.width,
        .height = parameters.height,
        .pix_fmt = pixel_format_name(parameters.format),
        .avg_frame_rate = frame_rate(stream.avg_frame_rate),
        .language = std::move(language),
        .profile = parameters.profile,
        .level = parameters.level,
        .bit_rate = parameters.bit_rate,
        .rotation = stream_rotation(stream),
    };
}

AudioStreamInfo audio_stream(const AVStream& stream, std::string language) {
    const AVCodecParameters& parameters = *stream.codecpar;
    return AudioStreamInfo{
        .index = stream.index,
        .codec_name = lookup_codec_name(parameters.codec_id),
        .sample_rate = parameters.sample_rate,
        .channels = parameters.ch_layout.nb_channels,
        .bit_rate = parameters.bit_rate,
        .language = std::move(language),
    };
}

// Streams are classed by codec type alone; subtitle, data and attachment
// streams leave no trace.
void add_stream(VideoInfo& info, const AVStream& stream) {
    // A stream without codec parameters is skipped entirely.
    if (stream.codecpar == nullptr) return;
    std::string language = language_of(stream);
    switch (stream.codecpar->codec_type) {
        case AVMEDIA_TYPE_VIDEO:
            info.video_streams.push_back(video_stream(stream, std::move(language)));
            break;
        case AVMEDIA_TYPE_AUDIO:
            info.audio_streams.push_back(audio_stream(stream, std::move(language)));
            break;
        default: break;
    }
}

VideoInfo read_info(const AVFormatContext& context) {
    VideoInfo info;
    info.duration_seconds = ffmpeg::duration_seconds(context);
    info.bit_rate = context.bit_rate;
    info.format_name = context.iformat ? lossy_text(context.iformat->name) : std::string();
    info.metadata = container_tags(context.metadata);
    const unsigned stream_count = context.nb_streams;
    for (unsigned i = 0; i < stream_count; ++i) add_stream(info, *context.streams[i]);
    return info;
}

}  // namespace

Result<VideoInfo> extract_video_info(const std::string& video) {
    const Result<ffmpeg::FormatContextPtr> context =
        ffmpeg::open_input(video, "Failed to open file: ");
    if (!context) return fail(context.error());
    return read_info(**context);
}

std::string lookup_codec_name(AVCodecID codec_id) {
    // A decoder's name wins; an id with no decoder, or a nameless one, falls back to its
    // identifier, which is empty for an id outside the table.
    if (const AVCodec* decoder = avcodec_find_decoder(codec_id); decoder && decoder->name) {
        return lossy_text(decoder->name);
    }
    return std::string(codec_id_identifier(codec_id));
}

std::string_view codec_id_identifier(AVCodecID codec_id) {
    const auto* entry = std::ranges::find(codec_id_names, codec_id, &CodecIdName::id);
    return entry != std::end(codec_id_names) ? entry->name : std::string_view();
}

std::int32_t rotation_from_matrix(std::int32_t m0, std::int32_t m1) {
    const double x = static_cast<double>(m0) / 65536.0;
    const double y = static_cast<double>(m1) / 65536.0;
    // The 16.16 scale cancels in atan2; the angle is negated, so m0 = 0, m1 = 65536 gives atan2 =
    // 90 and then -90 degrees.
    const double angle = std::atan2(y, x) * -180.0 / std::numbers::pi;
    double reduced = std::fmod(angle, 360.0);
    // fmod keeps the sign, so -90 becomes 270 here; 359.6 would round to 360.
    if (reduced < 0.0) reduced += 360.0;
    return static_cast<std::int32_t>(std::round(reduced));
}

}  // namespace morvel
