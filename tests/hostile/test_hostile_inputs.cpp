// The real binary on inputs nobody planned for: damaged and odd media,
// things that are not media files at all, odd counts and odd output names.
// Every run must end in order (see sandbox.hpp), whatever it decides.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "damage.hpp"
#include "sandbox.hpp"
#include "support/catalogue.hpp"

namespace morvel::test {
namespace {

namespace fs = std::filesystem;

struct HostileInput {
    std::string name;
    // Places the input in the sandbox (or names one outside it); returns
    // the --video text.
    std::function<std::string(const Sandbox&)> video;
    std::string count = "3";
};

void PrintTo(const HostileInput& row, std::ostream* os) { *os << row.name; }

using Damage = std::function<std::string(const std::string&)>;

HostileInput damaged(const std::string& name, std::string (*media)(), const std::string& extension,
                     Damage damage) {
    return {name, [=](const Sandbox& sandbox) {
                return sandbox.put("in" + extension, damage(read_file(media())));
            }};
}

HostileInput copied(const std::string& name, std::function<std::string()> media,
                    const std::string& extension, std::string count = "3") {
    return {name,
            [=](const Sandbox& sandbox) { return sandbox.put("in" + extension, read_file(media())); },
            count};
}

void add_damaged_files(std::vector<HostileInput>& rows, const std::string& kind,
                       std::string (*media)(), const std::string& extension) {
    const std::vector<std::pair<std::string, std::function<std::size_t(std::size_t)>>> cuts = {
        {"1", [](std::size_t) { return 1; }},
        {"64", [](std::size_t) { return 64; }},
        {"1000", [](std::size_t) { return 1000; }},
        {"third", [](std::size_t size) { return size / 3; }},
        {"half", [](std::size_t size) { return size / 2; }},
        {"all_but_one", [](std::size_t size) { return size - 1; }},
    };
    for (const auto& [cut_name, length] : cuts) {
        rows.push_back(damaged(kind + "_cut_" + cut_name, media, extension,
                               [length](const std::string& bytes) {
                                   return truncated(bytes, length(bytes.size()));
                               }));
    }
    for (std::uint32_t seed : {1u, 2u, 3u, 4u}) {
        rows.push_back(damaged(kind + "_flipped_" + std::to_string(seed), media, extension,
                               [seed](const std::string& bytes) {
                                   return bit_flipped(bytes, seed, 20);
                               }));
    }
}

// A picture size change mid-stream: two streams back to back, the second
// starting where the first ends.
std::string size_change(const std::string& first, const std::string& second) {
    return read_file(h264_ts_1s(first, 0)) + read_file(h264_ts_1s(second, 1));
}

std::vector<HostileInput> hostile_inputs() {
    std::vector<HostileInput> rows;
    add_damaged_files(rows, "mp4", h264_aac_mp4_160x120_2s_faststart, ".mp4");
    add_damaged_files(rows, "mkv", mpeg4_mp3_mkv_160x120_2s, ".mkv");
    rows.push_back({"empty_file", [](const Sandbox& s) { return s.put("in.mp4", ""); }});
    rows.push_back({"directory", [](const Sandbox& s) {
                        fs::create_directory(s / "in.mp4");
                        return s / "in.mp4";
                    }});
    rows.push_back({"dev_null", [](const Sandbox&) { return std::string("/dev/null"); }});
    rows.push_back(copied("shrinking_picture", [] { return size_change("160x120", "96x72"); }, ".ts"));
    rows.push_back(copied("growing_picture", [] { return size_change("96x72", "160x120"); }, ".ts"));
    rows.push_back(copied("still_image", png_still_32x24, ".png"));
    rows.push_back(copied("audio_with_cover", mp3_1s_jpeg_cover_32x32, ".mp3"));
    rows.push_back(copied("raw_stream_without_duration", h264_annexb_160x120_2s, ".h264"));
    rows.push_back(
        copied("largest_count", h264_aac_mp4_160x120_2s_faststart, ".mp4", "18446744073709551615"));
    return rows;
}

class HostileInputs : public testing::TestWithParam<HostileInput> {};

TEST_P(HostileInputs, EndInOrder) {
    const Sandbox sandbox;
    const std::string video = GetParam().video(sandbox);
    // An existing output directory lets the report job run even when the
    // screenshot job had nothing to capture.
    fs::create_directory(sandbox / "out");
    sandbox.run_checked(morvel_args(video, sandbox / "out", GetParam().count), sandbox / "out");
}

INSTANTIATE_TEST_SUITE_P(Rows, HostileInputs, testing::ValuesIn(hostile_inputs()),
                         [](const auto& row) { return row.param.name; });

// Output texts that need quoting in the report line or that a shell would
// split: the run writes into exactly that directory.
TEST(HostileOutputs, OddCharactersInTheOutputPath) {
    for (const std::string name : {"q\"uote'd", "tab\there", "new\nline", "caf\u00e9 \u2603 e\u0301"}) {
        SCOPED_TRACE(name);
        const Sandbox sandbox;
        const std::string video =
            sandbox.put("in.mp4", read_file(h264_aac_mp4_160x120_2s_faststart()));
        const RunResult result =
            sandbox.run_checked(morvel_args(video, sandbox / name, "2"), sandbox / name);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_TRUE(fs::is_regular_file(sandbox / name + "/frame_1.png"));
        EXPECT_TRUE(fs::is_regular_file(sandbox / name + "/info.json"));
    }
}

}  // namespace
}  // namespace morvel::test
