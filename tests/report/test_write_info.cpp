/*
 * Tests report_path and video_info, which probes a file and writes report_text to info.json in an
 * output directory. The cases cover replacing a longer file, the new file's mode, and exact
 * descriptions of OS errors. Other cases check that a failed probe or an unwritable report leaves
 * the earlier content in place. The unprivileged case runs as user 65534 and is skipped when
 * privileges cannot be dropped.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/catalogue.hpp"
#include "support/media.hpp"
#include "support/unprivileged.hpp"
#include "video_info/extractor.hpp"
#include "video_info/video_info.hpp"
#include "video_info/write_info.hpp"

namespace morvel {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::TempDir;

// A slash is added only when missing, an empty directory yields the bare name, and existing
// doubled slashes are kept.
TEST(ReportPath, JoinsInfoJson) {
    const std::pair<std::string, std::string> cases[] = {
        {"out", "out/info.json"},
        {"out/", "out/info.json"},
        {"/data/previews", "/data/previews/info.json"},
        {"/", "/info.json"},
        {"", "info.json"},
        {"./a//", "./a//info.json"},
    };
    for (const auto& [output, expected] : cases) {
        EXPECT_EQ(report_path(output), expected) << output;
    }
}

// What video_info leaves behind for an output directory: the description of
// its error, or "ok".
std::string run_video_info(const std::string& output) {
    const Status status = video_info(test::h264_aac_mp4_160x120_1s_tagged(), output);
    return status ? "ok" : describe(status.error());
}

TEST(WriteInfo, WritesTheReportTextReplacingALongerFile) {
    const TempDir dir;
    const std::string report = dir / "info.json";
    // 10000 bytes is longer than the report, so leftover bytes would show if the file were not
    // truncated.
    std::ofstream(report) << std::string(10000, 'x');
    ASSERT_EQ(run_video_info(dir.path() + "/"), "ok");
    const Result<VideoInfo> info = extract_video_info(test::h264_aac_mp4_160x120_1s_tagged());
    ASSERT_TRUE(info);
    EXPECT_EQ(read_file(report), report_text(*info));
}

TEST(WriteInfo, NewFileIsCreatedWithMode666LessUmask) {
    const TempDir dir;
    // The umask is set to 022 and restored before any assertion can end the test.
    const mode_t previous = umask(022);
    const std::string result = run_video_info(dir.path());
    umask(previous);
    ASSERT_EQ(result, "ok");
    // 0666 with umask 022 gives 0644.
    EXPECT_EQ(fs::status(dir / "info.json").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                  fs::perms::others_read);
}

TEST(WriteInfo, FailureRows) {
    const TempDir dir;
    // A missing output directory gives ENOENT, and the directory is not created.
    EXPECT_EQ(run_video_info(dir / "missing"),
              R"(Os { code: 2, kind: NotFound, message: "No such file or directory" })");
    EXPECT_FALSE(fs::exists(dir / "missing"));

    fs::create_directory(dir / "is-dir");
    // info.json is itself a directory, which gives EISDIR.
    fs::create_directory(dir / "is-dir/info.json");
    EXPECT_EQ(run_video_info(dir / "is-dir"),
              R"(Os { code: 21, kind: IsADirectory, message: "Is a directory" })");

    fs::create_directory(dir / "full");
    // Opening through the symlink to /dev/full works, but the write fails with ENOSPC.
    fs::create_symlink("/dev/full", dir / "full/info.json");
    EXPECT_EQ(run_video_info(dir / "full"),
              R"(Os { code: 28, kind: StorageFull, message: "No space left on device" })");

    // A NUL inside the directory path is reported as an invalid-input error.
    EXPECT_EQ(
        run_video_info(dir.path() + std::string("\0x", 2)),
        R"(Error { kind: InvalidInput, message: "file name contained an unexpected NUL byte" })");
}

TEST(WriteInfo, ProbeFailureLeavesAnEarlierReport) {
    const TempDir dir;
    std::ofstream(dir / "info.json") << "earlier";
    const std::string video = dir / "absent.mp4";
    // The video does not exist, so the probe fails and the earlier report stays as it was.
    const Status status = video_info(video, dir.path());
    ASSERT_FALSE(status);
    EXPECT_EQ(describe(status.error()), "\"Failed to open file: " + video + "\"");
    EXPECT_EQ(read_file(dir / "info.json"), "earlier");
}

// The outcome of video_info run as an unprivileged user; std::nullopt when
// privileges cannot be dropped.
std::optional<std::string> run_video_info_unprivileged(const std::string& output) {
    // The video is made before dropping privileges, since the unprivileged user may not be able to
    // create it.
    const std::string video = test::h264_aac_mp4_160x120_1s_tagged();  // made before dropping
    return test::run_unprivileged([&] {
        const Status status = video_info(video, output);
        return status ? std::string("ok") : describe(status.error());
    });
}

TEST(WriteInfo, UnwritableReportKeepsItsContent) {
    const TempDir dir;
    // Group and others cannot write the directory, so user 65534 cannot replace the file.
    fs::permissions(dir.path(),
                    fs::perms::all & ~(fs::perms::group_write | fs::perms::others_write));
    std::ofstream(dir / "info.json") << "earlier";
    // 0644 leaves the file writable only by its owner.
    fs::permissions(dir / "info.json", fs::perms::owner_read | fs::perms::owner_write |
                                           fs::perms::group_read | fs::perms::others_read);
    const std::optional<std::string> result = run_video_info_unprivileged(dir.path());
    // Skipped when privileges cannot be dropped.
    if (!result) GTEST_SKIP() << "cannot run as user 65534";
    EXPECT_EQ(*result, R"(Os { code: 13, kind: PermissionDenied, message: "Permission denied" })");
    EXPECT_EQ(read_file(dir / "info.json"), "earlier");
}

}  // namespace
}  // namespace morvel
