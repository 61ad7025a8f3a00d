// The report text of arbitrary records: it parses back as JSON, members in
// record order, with the same texts and the same numbers (null for a
// number that is not finite).
#include <fuzzer/FuzzedDataProvider.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "support/check.hpp"
#include "support/json_reader.hpp"
#include "text/utf8.hpp"
#include "video_info/models.hpp"

namespace {

using morvel::fuzz::JsonValue;
using morvel::fuzz::require;

// Record texts are always lossy UTF-8: probing makes them so.
std::string text(FuzzedDataProvider& input) {
    // The 48-byte cap applies before the lossy conversion. Replacement characters can make the
    // result longer than 48 bytes.
    return morvel::utf8::lossy(input.ConsumeRandomLengthString(48));
}

// Every bit pattern: NaNs, infinities, subnormals and negative zero too.
double any_double(FuzzedDataProvider& input) {
    // Reinterprets all 64 bits, so every double, including NaN payloads, can appear.
    return std::bit_cast<double>(input.ConsumeIntegral<std::uint64_t>());
}

// Fields are drawn one after another from the same provider. Changing the order changes which fuzz
// bytes land in which field.
morvel::VideoStreamInfo video_stream(FuzzedDataProvider& input) {
    morvel::VideoStreamInfo s;
    s.index = input.ConsumeIntegral<std::int32_t>();
    s.codec_name = text(input);
    s.width = input.ConsumeIntegral<std::int32_t>();
    s.height = input.ConsumeIntegral<std::int32_t>();
    s.pix_fmt = text(input);
    s.avg_frame_rate = any_double(input);
    s.language = text(input);
    s.profile = input.ConsumeIntegral<std::int32_t>();
    s.level = input.ConsumeIntegral<std::int32_t>();
    s.bit_rate = input.ConsumeIntegral<std::int64_t>();
    s.rotation = input.ConsumeIntegral<std::int32_t>();
    return s;
}

morvel::AudioStreamInfo audio_stream(FuzzedDataProvider& input) {
    morvel::AudioStreamInfo s;
    s.index = input.ConsumeIntegral<std::int32_t>();
    s.codec_name = text(input);
    s.sample_rate = input.ConsumeIntegral<std::int32_t>();
    s.channels = input.ConsumeIntegral<std::int32_t>();
    s.bit_rate = input.ConsumeIntegral<std::int64_t>();
    s.language = text(input);
    return s;
}

morvel::VideoInfo video_info(FuzzedDataProvider& input) {
    morvel::VideoInfo info;
    info.format_name = text(input);
    info.duration_seconds = any_double(input);
    info.bit_rate = input.ConsumeIntegral<std::int64_t>();
    // Each list gets 0 to 3 entries, so empty arrays are covered too.
    for (int n = input.ConsumeIntegralInRange(0, 3); n > 0; --n) {
        // The order in which the two arguments are evaluated is unspecified, so which text becomes
        // the key can vary between compilers. Both are arbitrary, so either way is fine.
        info.metadata.emplace_back(text(input), text(input));
    }
    for (int n = input.ConsumeIntegralInRange(0, 3); n > 0; --n) {
        info.video_streams.push_back(video_stream(input));
    }
    for (int n = input.ConsumeIntegralInRange(0, 3); n > 0; --n) {
        info.audio_streams.push_back(audio_stream(input));
    }
    return info;
}

void expect_text(const JsonValue& value, const std::string& expected) {
    require(value.type == JsonValue::Type::string && value.text == expected, "same text");
}

// The whole literal must parse as an int64. "5.0" or "5e0" stops early and fails, so an integer
// written as a float is refused.
void expect_integer(const JsonValue& value, std::int64_t expected) {
    std::int64_t read = 0;
    const std::string& literal = value.text;
    const auto parsed = std::from_chars(literal.data(), literal.data() + literal.size(), read);
    require(value.type == JsonValue::Type::number &&
                parsed.ptr == literal.data() + literal.size() && read == expected,
            "same integer, written as an integer");
}

void expect_number(const JsonValue& value, double expected) {
    if (!std::isfinite(expected)) {
        require(value.type == JsonValue::Type::null, "null for a number that is not finite");
        return;
    }
    double read = 0.0;
    const std::string& literal = value.text;
    const auto parsed = std::from_chars(literal.data(), literal.data() + literal.size(), read);
    require(value.type == JsonValue::Type::number &&
                parsed.ptr == literal.data() + literal.size() &&
                std::bit_cast<std::uint64_t>(read) == std::bit_cast<std::uint64_t>(expected),
            "same double, bit for bit");
}

// Walks an object's members, which must come in the order asked for.
class Members {
public:
    // Checking the exact count makes an extra or a missing member fail here. Key order is not
    // checked at this point.
    Members(const JsonValue& object, std::size_t count) : object_(object) {
        require(object.type == JsonValue::Type::object && object.keys.size() == count,
                "an object with every member");
    }
    // Each call checks the key at the cursor and then moves the cursor one step. Callers make
    // exactly as many calls as the count given, for example 11 in expect_video.
    const JsonValue& next(std::string_view key) {
        require(object_.keys[next_] == key, "members in record order");
        return object_.items[next_++];
    }

private:
    const JsonValue& object_;
    std::size_t next_ = 0;
};

// Returns the same value so callers can index its items. The count check keeps the loops that
// follow within those items.
const JsonValue& array_of(const JsonValue& value, std::size_t count) {
    require(value.type == JsonValue::Type::array && value.items.size() == count,
            "an array with every element");
    return value;
}

void expect_video(const JsonValue& value, const morvel::VideoStreamInfo& s) {
    Members m(value, 11);
    expect_integer(m.next("index"), s.index);
    expect_text(m.next("codec_name"), s.codec_name);
    expect_integer(m.next("width"), s.width);
    expect_integer(m.next("height"), s.height);
    expect_text(m.next("pix_fmt"), s.pix_fmt);
    expect_number(m.next("avg_frame_rate"), s.avg_frame_rate);
    expect_text(m.next("language"), s.language);
    expect_integer(m.next("profile"), s.profile);
    expect_integer(m.next("level"), s.level);
    expect_integer(m.next("bit_rate"), s.bit_rate);
    expect_integer(m.next("rotation"), s.rotation);
}

void expect_audio(const JsonValue& value, const morvel::AudioStreamInfo& s) {
    Members m(value, 6);
    expect_integer(m.next("index"), s.index);
    expect_text(m.next("codec_name"), s.codec_name);
    expect_integer(m.next("sample_rate"), s.sample_rate);
    expect_integer(m.next("channels"), s.channels);
    expect_integer(m.next("bit_rate"), s.bit_rate);
    expect_text(m.next("language"), s.language);
}

void expect_info(const JsonValue& value, const morvel::VideoInfo& info) {
    Members m(value, 6);
    expect_text(m.next("format_name"), info.format_name);
    expect_number(m.next("duration_seconds"), info.duration_seconds);
    expect_integer(m.next("bit_rate"), info.bit_rate);
    // Each metadata pair must be a two-element array of key and value, in record order.
    const JsonValue& metadata = array_of(m.next("metadata"), info.metadata.size());
    for (std::size_t i = 0; i < info.metadata.size(); ++i) {
        const JsonValue& pair = array_of(metadata.items[i], 2);
        expect_text(pair.items[0], info.metadata[i].first);
        expect_text(pair.items[1], info.metadata[i].second);
    }
    const JsonValue& videos = array_of(m.next("video_streams"), info.video_streams.size());
    for (std::size_t i = 0; i < info.video_streams.size(); ++i) {
        expect_video(videos.items[i], info.video_streams[i]);
    }
    const JsonValue& audios = array_of(m.next("audio_streams"), info.audio_streams.size());
    for (std::size_t i = 0; i < info.audio_streams.size(); ++i) {
        expect_audio(audios.items[i], info.audio_streams[i]);
    }
}

}  // namespace

// Builds a random record, renders it, parses the report back, and then compares it member by
// member with the record.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const morvel::VideoInfo info = video_info(input);
    const std::string report = morvel::report_text(info);
    const auto parsed = morvel::fuzz::parse_json(report);
    require(parsed.has_value(), "the report parses as JSON");
    expect_info(*parsed, info);
    return 0;
}
