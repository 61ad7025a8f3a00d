// Faults the environment injects into a whole run: a full device, missing
// permissions, a path through a file. Each gives exactly its report line
// and leaves the files in the state the failure calls for.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "hostile_media.hpp"
#include "sandbox.hpp"

namespace morvel::test {
namespace {

namespace fs = std::filesystem;

struct Fault {
    std::string name;
    std::function<void(const Sandbox&)> prepare;
    std::string output;  // relative to the sandbox
    bool unprivileged;
    std::string err;
    std::vector<std::string> left_in_output;  // names, sorted
};

void PrintTo(const Fault& row, std::ostream* os) { *os << row.name; }

const std::string enospc_in_png =
    R"x(Error: IoError(Custom { kind: Other, error: "No space left on device (os error 28)" }))x";
const std::string enospc = R"(Error: Os { code: 28, kind: StorageFull, message: "No space left on device" })";
const std::string eacces_in_png =
    R"(Error: IoError(Os { code: 13, kind: PermissionDenied, message: "Permission denied" }))";
const std::string eacces = R"(Error: Os { code: 13, kind: PermissionDenied, message: "Permission denied" })";
const std::string enotdir = R"(Error: Os { code: 20, kind: NotADirectory, message: "Not a directory" })";

void output_with_link(const Sandbox& sandbox, const std::string& name, const std::string& target) {
    fs::create_directory(sandbox / "out");
    fs::create_symlink(target, sandbox / ("out/" + name));
}

// An output directory of root's that others may only read.
void read_only_output(const Sandbox& sandbox) {
    fs::create_directory(sandbox / "out");
    fs::permissions(sandbox / "out", fs::perms(0755));
}

// An output directory anyone may write, holding root's read-only report.
void read_only_report(const Sandbox& sandbox) {
    fs::create_directory(sandbox / "out");
    fs::permissions(sandbox / "out", fs::perms(0777));
    std::ofstream(sandbox / "out/info.json") << "earlier";
    fs::permissions(sandbox / "out/info.json", fs::perms(0644));
}

const Fault faults[] = {
    {"full_device_behind_the_first_png",
     [](const Sandbox& s) { output_with_link(s, "frame_0.png", "/dev/full"); }, "out", false,
     enospc_in_png, {"frame_0.png"}},
    {"full_device_behind_the_report",
     [](const Sandbox& s) { output_with_link(s, "info.json", "/dev/full"); }, "out", false, enospc,
     {"frame_0.png", "frame_1.png", "info.json"}},
    {"unwritable_directory", read_only_output, "out", true, eacces_in_png, {}},
    {"unwritable_report", read_only_report, "out", true, eacces,
     {"frame_0.png", "frame_1.png", "info.json"}},
    {"output_component_is_a_file", [](const Sandbox& s) { s.put("file", "keep"); }, "file/out",
     false, enotdir, {}},
};

std::vector<std::string> names_in(const std::string& dir) {
    std::vector<std::string> names;
    if (!fs::is_directory(dir)) return names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

class Faults : public testing::TestWithParam<Fault> {};

TEST_P(Faults, GiveTheirLineAndLeaveTheirFiles) {
    const Fault& fault = GetParam();
    if (fault.unprivileged && !can_run_unprivileged()) {
        GTEST_SKIP() << "cannot run the binary as user 65534";
    }
    const Sandbox sandbox;
    fs::permissions(sandbox.root(), fs::perms(0755));
    const std::string video = sandbox.put("in.mp4", read_file(faststart_mp4()));
    fault.prepare(sandbox);
    const std::string output = sandbox / fault.output;
    const RunResult result =
        sandbox.run_checked(morvel_args(video, output, "2"), output,
                            fault.unprivileged ? unprivileged_launcher() : std::vector<std::string>{});
    EXPECT_EQ(result.err, fault.err + "\n");
    EXPECT_EQ(names_in(output), fault.left_in_output);
    if (fault.name == "unwritable_report") {
        EXPECT_EQ(read_file(output + "/info.json"), "earlier");
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, Faults, testing::ValuesIn(faults),
                         [](const auto& row) { return row.param.name; });

// 16x16 of one colour: its screenshots are far smaller than its report.
std::string tiny_solid_mp4() {
    return make_media("hostile-tiny-solid.mp4",
                      "-f lavfi -i color=c=red:size=16x16:rate=5:duration=2 -c:v libx264 "
                      "-pix_fmt yuv420p");
}

// A file-size limit (RLIMIT_FSIZE) makes the write that crosses it fail
// with EFBIG, reported in the form of the file it hit; the file stays cut
// at the limit, and the process is not ended by SIGXFSZ.
TEST(FileSizeLimit, EndsTheRunWithTheFailedWrite) {
    if (!fs::exists("/usr/bin/prlimit")) GTEST_SKIP() << "needs prlimit";
    struct Case {
        std::string video;
        int limit;
        std::string err;
        std::vector<std::string> left_in_output;
        std::string cut;  // the file left at the limit
    };
    const Case cases[] = {
        {sample_clip(),
         10000,
         R"x(Error: IoError(Custom { kind: Other, error: "File too large (os error 27)" }))x",
         {"frame_0.png"},
         "frame_0.png"},
        {tiny_solid_mp4(),
         300,
         R"(Error: Os { code: 27, kind: FileTooLarge, message: "File too large" })",
         {"frame_0.png", "frame_1.png", "frame_2.png", "info.json"},
         "info.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cut);
        const Sandbox sandbox;
        const std::string output = sandbox / "out";
        const RunResult result =
            sandbox.run_checked(morvel_args(c.video, output, "3"), output,
                                {"/usr/bin/prlimit", "--fsize=" + std::to_string(c.limit)});
        EXPECT_EQ(result.err, c.err + "\n");
        EXPECT_EQ(names_in(output), c.left_in_output);
        EXPECT_EQ(fs::file_size(output + "/" + c.cut), static_cast<std::uintmax_t>(c.limit));
    }
}

}  // namespace
}  // namespace morvel::test
