#include <gtest/gtest.h>

#include "support/process.hpp"

namespace morvel::test {
namespace {

// A failing run still ends with status 1 when nobody reads its report, and
// is never ended by SIGPIPE.
TEST(ProcessEntry, StandardErrorClosedOrGone) {
    RunOptions closed;
    closed.close_stderr = true;
    RunOptions gone;
    gone.stderr_reader_gone = true;
    for (const RunOptions& options : {closed, gone}) {
        const RunResult result = run_morvel(
            {"--video", "/nonexistent/input.mp4", "--output", "/nonexistent/out", "--count", "1"},
            options);
        EXPECT_EQ(result.signal, 0);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "");
    }
}

}  // namespace
}  // namespace morvel::test
