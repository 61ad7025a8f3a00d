// Single allocations refused one at a time by the injector (fail_alloc/):
// every one of the program's own (operator new) and a fixed sample spread
// over all of a whole run's. Wherever a refusal lands, the run ends exactly
// as the run with nothing refused, or with the one line of memory refused
// (or the job's own text for a null from an FFmpeg allocator).
// scripts/alloc-sweep refuses every allocation in turn; this is its quick
// sample.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "sandbox.hpp"

namespace morvel::test {
namespace {

namespace fs = std::filesystem;

// How a run ended, and where the injector refused.
struct Ending {
    RunResult result;
    std::map<std::string, std::string> files;  // the output directory's, by name
    std::string refused_in;                    // the library function called
    std::uint64_t allocations = 0;             // made in all, when it exited
};

std::string logged(const std::string& log, const std::string& key) {
    const std::size_t at = log.find(key + " ");
    if (at == std::string::npos) return "";
    const std::size_t from = at + key.size() + 1;
    return log.substr(from, log.find('\n', from) - from);
}

#ifdef MORVEL_FAIL_ALLOC
constexpr const char* injector_path = MORVEL_FAIL_ALLOC;
#else
constexpr const char* injector_path = nullptr;  // not built in this build
#endif

struct Sweep {
    const char* name;
    std::vector<std::string> args;  // "{out}" stands for the output directory
    const char* of;                 // which allocations count: "new" or "all"
    std::uint64_t samples;          // 0: every one
};

// Runs the sweep's command line refusing its k-th allocation; k = 0 refuses
// none.
Ending run_refusing(const std::string& injector, const Sweep& sweep, std::uint64_t k) {
    const TempDir dir;
    std::vector<std::string> args = sweep.args;
    for (std::string& arg : args) {
        if (arg == "{out}") arg = dir / "out";
    }
    RunOptions options;
    options.env = {{"LD_PRELOAD", injector},
                   {"MORVEL_FAIL_ALLOC_AT", std::to_string(k)},
                   {"MORVEL_FAIL_ALLOC_OF", sweep.of},
                   {"MORVEL_FAIL_ALLOC_LOG", dir / "log"}};
    Ending ending;
    ending.result = run_morvel(args, options);
    if (fs::is_directory(dir / "out")) {
        for (const auto& entry : fs::directory_iterator(dir / "out")) {
            ending.files[entry.path().filename()] = read_file(entry.path());
        }
    }
    const std::string log = read_file(dir / "log");
    ending.refused_in = logged(log, "refused in");
    const std::string count = logged(log, "allocations");
    ending.allocations = count.empty() ? 0 : std::stoull(count);
    return ending;
}

// FFmpeg 5.1 itself crashes (SIGSEGV, a null pointer it does not check)
// when some of its allocations are refused while it opens the input and
// reads its header, or while it probes the streams by decoding their first
// packets. Those runs are not ours to mend: tolerated, and only those.
bool is_known_ffmpeg_crash(const Ending& ending) {
    return ending.result.signal == SIGSEGV && (ending.refused_in == "avformat_open_input" ||
                                               ending.refused_in == "avformat_find_stream_info");
}

// A null from these FFmpeg allocators can only be memory refused, and the
// job ends with its own text for it, one line as any other.
bool is_named_refusal(const Ending& ending) {
    static const std::map<std::string, std::string> texts = {
        {"av_packet_alloc", "Error: \"Failed to allocate packet\"\n"},
        {"avcodec_alloc_context3", "Error: \"Failed to allocate codec context\"\n"},
    };
    const auto text = texts.find(ending.refused_in);
    return text != texts.end() && ending.result.status == 1 && ending.result.out.empty() &&
           ending.result.err == text->second;
}

// k = 1 … n in `samples` steps, spread evenly, both ends included.
std::vector<std::uint64_t> spread(std::uint64_t n, std::uint64_t samples) {
    std::vector<std::uint64_t> ks;
    for (std::uint64_t i = 0; i < samples; ++i) ks.push_back(1 + i * (n - 1) / (samples - 1));
    return ks;
}

TEST(RefusedAllocations, EndTheRunAsUnrefusedOrWithTheOutOfMemoryLine) {
    if (injector_path == nullptr) {
        GTEST_SKIP() << "the injector is not built with the sanitizers, whose runtime replaces "
                        "the same functions and must come first";
    }
    const std::string injector = injector_path;
    const std::vector<std::string> run = {"--video", sample_clip(), "--output",
                                          "{out}",   "--count",     "2"};
    const Sweep sweeps[] = {
        {"both jobs, our own", run, "new", 0},
        {"both jobs", run, "all", 64},
        {"a missing input",
         {"--video", "/nonexistent/in.mp4", "--output", "{out}", "--count", "2"},
         "all",
         0},
        {"help", {"--help"}, "all", 0},
        {"refused command line", {"--vidoe", sample_clip(), "--count", "2"}, "all", 0},
    };
    int tolerated = 0;
    for (const Sweep& sweep : sweeps) {
        const Ending base = run_refusing(injector, sweep, 0);
        ASSERT_GT(base.allocations, 1u) << sweep.name;
        const std::uint64_t samples = sweep.samples == 0 ? base.allocations : sweep.samples;
        for (const std::uint64_t k : spread(base.allocations, samples)) {
            const Ending ending = run_refusing(injector, sweep, k);
            const RunResult& r = ending.result;
            const bool as_unrefused = r.status == base.result.status && r.out == base.result.out &&
                                      r.err == base.result.err && ending.files == base.files;
            const bool out_of_memory =
                r.status == 1 && r.out.empty() && r.err == "Error: \"Out of memory\"\n";
            if (is_known_ffmpeg_crash(ending)) {
                ++tolerated;
                continue;
            }
            EXPECT_TRUE(as_unrefused || out_of_memory || is_named_refusal(ending))
                << sweep.name << ", allocation " << k << " of " << base.allocations
                << " refused in " << ending.refused_in << ": status " << r.status << ", signal "
                << r.signal << ", " << r.err;
        }
    }
    RecordProperty("known_ffmpeg_crashes", tolerated);
}

}  // namespace
}  // namespace morvel::test
