// Whole runs of the binary: what a user sees on each road through both jobs.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/catalogue.hpp"
#include "support/media.hpp"
#include "support/process.hpp"

namespace morvel::test {
namespace {

namespace fs = std::filesystem;

// The output "a/b" has no existing parents and is created. A count of 3 gives frames 0 to 2 plus
// info.json, and no frame_3.
TEST(Run, SuccessPrintsNothingAndWritesEveryFile) {
    TempDir dir;
    const std::string out = dir / "a/b";
    const RunResult result =
        run_morvel({"--video", h264_aac_mp4_160x120_2s(), "--output", out, "--count", "3"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    for (const char* name : {"frame_0.png", "frame_1.png", "frame_2.png", "info.json"}) {
        EXPECT_TRUE(fs::is_regular_file(out + "/" + name)) << name;
    }
    EXPECT_FALSE(fs::exists(out + "/frame_3.png"));
    // The report's last byte is its closing brace, so it was written through to the end.
    EXPECT_EQ(read_file(out + "/info.json").back(), '}');
}

// A count of 0 writes no PNG at all, and an output directory that already exists is accepted.
TEST(Run, CountZeroWritesOnlyTheReportIntoAnExistingDirectory) {
    TempDir dir;
    const RunResult result =
        run_morvel({"--video", h264_aac_mp4_160x120_2s(), "--output", dir.path(), "--count", "0"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"info.json"});
}

// Each failure gives exactly one report line and status 1.
TEST(Run, FailuresGiveOneReportLine) {
    TempDir dir;
    const std::string regular_file = dir / "file";
    // A regular file used as the output path, which gives the AlreadyExists report, code 17.
    ASSERT_EQ(shell("touch '" + regular_file + "'"), 0);
    // A name holding a double quote, which the report must escape with a backslash.
    const std::string missing = dir / "a\"b.mp4";
    const std::string odd = dir / "t\tb\\e\xC3\xA9" "a\xCC\x81.mp4";
    const std::string odd_quoted = dir / "t\\tb\\\\e\xC3\xA9" "a\\u{301}.mp4";

    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string err;
    };
    const Case cases[] = {
        {"no video stream",
         {"--video", aac_m4a_1s(), "--output", dir / "o1", "--count", "2"},
         "Error: \"No video stream found.\"\n"},
        {"input cannot be opened, quote escaped",
         {"--video", missing, "--output", dir / "o2", "--count", "2"},
         "Error: \"Failed to open input file: " + dir.path() + "/a\\\"b.mp4\"\n"},
        {"input cannot be opened, tab, backslash and accents",
         {"--video", odd, "--output", dir / "o3", "--count", "2"},
         "Error: \"Failed to open input file: " + odd_quoted + "\"\n"},
        {"output is a regular file",
         {"--video", h264_aac_mp4_160x120_2s(), "--output", regular_file, "--count", "1"},
         "Error: Os { code: 17, kind: AlreadyExists, message: \"File exists\" }\n"},
        {"count 0 with a missing directory",
         {"--video", h264_aac_mp4_160x120_2s(), "--output", dir / "missing", "--count", "0"},
         "Error: Os { code: 2, kind: NotFound, message: \"No such file or directory\" }\n"},
    };
    // Each case must give status 1, nothing on standard output, and exactly its one line on
    // standard error.
    for (const Case& c : cases) {
        const RunResult result = run_morvel(c.args);
        EXPECT_EQ(result.status, 1) << c.name;
        EXPECT_EQ(result.out, "") << c.name;
        EXPECT_EQ(result.err, c.err) << c.name;
    }
    // The report job never ran after the screenshot job failed.
    EXPECT_FALSE(fs::exists(dir / "o1"));
    // Unlike the count-3 run, which created "a/b", a count-0 run does not create a missing output
    // directory.
    EXPECT_FALSE(fs::exists(dir / "missing"));
}

}  // namespace
}  // namespace morvel::test
