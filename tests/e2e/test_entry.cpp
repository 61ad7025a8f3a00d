#include <gtest/gtest.h>

#include "support/process.hpp"

namespace morvel::test {
namespace {

// A failing run must still end with status 1 when nobody reads its report.
TEST(ProcessEntry, StandardErrorClosedOrGone) {
    RunOptions closed;
    closed.close_stderr = true;
    RunOptions gone;
    gone.stderr_reader_gone = true;
    for (const RunOptions& options : {closed, gone}) {
        const RunResult result = run_morvel({}, options);
        EXPECT_EQ(result.signal, 0);
        EXPECT_NE(result.status, 0);
        EXPECT_EQ(result.out, "");
    }
}

}  // namespace
}  // namespace morvel::test
