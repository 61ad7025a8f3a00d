// Memory that the system refuses to a run: wherever the screenshot job's
// allocations stop fitting, the run ends with its one report line and
// writes nothing, never with a signal; and where FFmpeg's own allocations
// stop fitting, the run never passes off what it could not do as success.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "sandbox.hpp"

namespace morvel::test {
namespace {

namespace fs = std::filesystem;

// One 1280x720 key frame: every capture decodes just that and needs a full
// picture's worth of memory for its conversion and its PNG image.
std::string one_key_frame_720p() {
    return make_media("hostile-720p-one-key-frame.mp4",
                      "-f lavfi -i testsrc2=size=1280x720:rate=5:duration=1 -c:v libx264 "
                      "-preset ultrafast -g 10 -pix_fmt yuv420p");
}

// Two seconds of 1080p with sound, a key frame every other picture: the
// decoder's own pictures and packets are what a limit meets first, inside
// FFmpeg, in the probe of either job as in the grabs.
std::string large_pictures_1080p() {
    return make_media("hostile-1080p-large-pictures.mp4",
                      "-f lavfi -i testsrc2=size=1920x1080:rate=5:duration=2 "
                      "-f lavfi -i sine=duration=2 -c:v libx264 -preset ultrafast -g 2 "
                      "-pix_fmt yuv420p -c:a aac -shortest");
}

constexpr const char* out_of_memory_line = "Error: \"Out of memory\"\n";

// At most `mib` MiB of address space, on one processor so that FFmpeg starts
// no decoding threads and the space a run needs does not depend on the
// machine's core count.
std::vector<std::string> limited_to(std::uint64_t mib) {
    return {"/usr/bin/taskset", "-c", "0", "/usr/bin/prlimit", "--as=" + std::to_string(mib << 20)};
}

// A run under limited_to(mib), without the checks of an orderly end: the
// tightest limits stop the dynamic loader before morvel starts.
RunResult run_limited(std::uint64_t mib, const std::vector<std::string>& args) {
    const std::vector<std::string> launcher = limited_to(mib);
    std::vector<std::string> argv(launcher.begin() + 1, launcher.end());
    argv.push_back(morvel_binary());
    argv.insert(argv.end(), args.begin(), args.end());
    return run(launcher.front(), argv);
}

// The least address space, in MiB, for which `enough` holds, by bisection.
std::uint64_t least_that(const std::function<bool(std::uint64_t)>& enough_at) {
    std::uint64_t refused = 32, enough = 1024;
    while (enough - refused > 1) {
        const std::uint64_t mib = (refused + enough) / 2;
        (enough_at(mib) ? enough : refused) = mib;
    }
    return enough;
}

// The least address space, in MiB, in which a run that captures nothing (a
// count of 0: the libraries, the demuxer, the report) succeeds.
std::uint64_t least_for_no_capture(const std::string& video) {
    return least_that([&](std::uint64_t mib) {
        const Sandbox sandbox;
        fs::create_directory(sandbox / "out");
        return run_limited(mib, morvel_args(video, sandbox / "out", "0")).status == 0;
    });
}

// The least address space, in MiB, in which the dynamic loader can map
// morvel's libraries, so that morvel itself runs.
std::uint64_t least_that_starts(const std::string& video) {
    return least_that([&](std::uint64_t mib) {
        const Sandbox sandbox;
        const RunResult result = run_limited(mib, morvel_args(video, sandbox / "out", "1"));
        return result.err.find("error while loading shared libraries") == std::string::npos;
    });
}

// Name and bytes of every file in `directory`; empty when there is none.
std::map<std::string, std::string> files_in(const std::string& directory) {
    std::map<std::string, std::string> files;
    if (!fs::is_directory(directory)) return files;
    for (const auto& entry : fs::directory_iterator(directory)) {
        files[entry.path().filename().string()] = read_file(entry.path().string());
    }
    return files;
}

bool skip_limited_runs() {
#if defined(__SANITIZE_ADDRESS__)
    return true;  // AddressSanitizer reserves far more address space than these limits
#endif
    return !fs::exists("/usr/bin/taskset") || !fs::exists("/usr/bin/prlimit");
}

TEST(RefusedMemory, EveryLimitEndsTheRunInOrder) {
    if (skip_limited_runs()) GTEST_SKIP() << "needs taskset and prlimit, and no AddressSanitizer";
    const std::string video = one_key_frame_720p();
    const std::uint64_t base = least_for_no_capture(video);
    int refused = 0;
    RunResult last;
    // From too little for a single capture up to enough for all of them.
    constexpr std::uint64_t span = 32;
    for (std::uint64_t mib = base; mib <= base + span; mib += 2) {
        const Sandbox sandbox;
        last = sandbox.run_checked(morvel_args(video, sandbox / "out", "3"), sandbox / "out",
                                   limited_to(mib));
        if (last.err == out_of_memory_line) {
            ++refused;
            EXPECT_FALSE(fs::exists(sandbox / "out")) << mib << " MiB";
        }
    }
    EXPECT_GT(refused, 0) << "no limit from " << base << " MiB on refused the screenshots' memory";
    EXPECT_EQ(last.status, 0) << base + span << " MiB: " << last.err;
}

// Every limit from the least in which morvel starts up to enough for the
// whole run, 1 MiB apart, against the unlimited run: success only with the
// very same files, else "Out of memory" with nothing of the refused job
// written (the screenshots of a finished screenshot job stay).
TEST(RefusedMemory, FfmpegsRefusalsAreNeverPassedOffAsSuccess) {
    if (skip_limited_runs()) GTEST_SKIP() << "needs taskset and prlimit, and no AddressSanitizer";
    const std::string video = large_pictures_1080p();
    const TempDir baseline_dir;
    ASSERT_EQ(run_morvel(morvel_args(video, baseline_dir / "out", "3")).status, 0);
    const std::map<std::string, std::string> baseline = files_in(baseline_dir / "out");
    std::map<std::string, std::string> screenshots = baseline;
    screenshots.erase("info.json");
    ASSERT_EQ(screenshots.size(), 3U);

    const std::uint64_t lowest = least_that_starts(video);
    const std::uint64_t enough = least_that([&](std::uint64_t mib) {
        const Sandbox sandbox;
        return run_limited(mib, morvel_args(video, sandbox / "out", "3")).status == 0 &&
               files_in(sandbox / "out") == baseline;
    });
    int refused = 0;
    for (std::uint64_t mib = lowest; mib <= enough; ++mib) {
        const Sandbox sandbox;
        const RunResult result = sandbox.run_checked(morvel_args(video, sandbox / "out", "3"),
                                                     sandbox / "out", limited_to(mib));
        const std::map<std::string, std::string> files = files_in(sandbox / "out");
        if (result.status == 0) {
            EXPECT_TRUE(files == baseline) << mib << " MiB: success with other files";
            continue;
        }
        ++refused;
        EXPECT_EQ(result.err, out_of_memory_line) << mib << " MiB";
        EXPECT_TRUE(files.empty() || files == screenshots)
            << mib << " MiB: " << files.size() << " files written";
    }
    EXPECT_GT(refused, 0) << "no limit from " << lowest << " MiB on refused memory";
}

}  // namespace
}  // namespace morvel::test
