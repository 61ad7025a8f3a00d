// Memory that the system refuses to a run: wherever the screenshot job's
// allocations stop fitting, the run ends with its one report line and
// writes nothing, never with a signal.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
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

// The least address space, in MiB, in which a run that captures nothing (a
// count of 0: the libraries, the demuxer, the report) succeeds.
std::uint64_t least_for_no_capture(const std::string& video) {
    std::uint64_t refused = 32, enough = 1024;
    while (enough - refused > 2) {
        const std::uint64_t mib = (refused + enough) / 2;
        const Sandbox sandbox;
        fs::create_directory(sandbox / "out");
        const bool ok = run_limited(mib, morvel_args(video, sandbox / "out", "0")).status == 0;
        (ok ? enough : refused) = mib;
    }
    return enough;
}

TEST(RefusedMemory, EveryLimitEndsTheRunInOrder) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves far more address space than these limits allow";
#endif
    if (!fs::exists("/usr/bin/taskset") || !fs::exists("/usr/bin/prlimit")) {
        GTEST_SKIP() << "needs taskset and prlimit";
    }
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
        if (last.err == "Error: \"Out of memory\"\n") {
            ++refused;
            EXPECT_FALSE(fs::exists(sandbox / "out")) << mib << " MiB";
        }
    }
    EXPECT_GT(refused, 0) << "no limit from " << base << " MiB on refused the screenshots' memory";
    EXPECT_EQ(last.status, 0) << base + span << " MiB: " << last.err;
}

}  // namespace
}  // namespace morvel::test
