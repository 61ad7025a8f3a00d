#include <gtest/gtest.h>

#include "support/process.hpp"

namespace morvel::test {
namespace {

// A failing run, and a refused command line, keep their status when nobody
// reads standard error, and are never ended by SIGPIPE.
TEST(ProcessEntry, StandardErrorClosedOrGone) {
    RunOptions closed;
    closed.close_stderr = true;
    RunOptions gone;
    gone.stderr_reader_gone = true;
    const std::vector<std::pair<std::vector<std::string>, int>> runs = {
        {{"--video", "/nonexistent/input.mp4", "--output", "/nonexistent/out", "--count", "1"}, 1},
        {{"--count", "1"}, 2},
    };
    for (const RunOptions& options : {closed, gone}) {
        for (const auto& [args, status] : runs) {
            SCOPED_TRACE(status);
            const RunResult result = run_morvel(args, options);
            EXPECT_EQ(result.signal, 0);
            EXPECT_EQ(result.status, status);
            EXPECT_EQ(result.out, "");
        }
    }
}

}  // namespace
}  // namespace morvel::test
