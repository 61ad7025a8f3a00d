// The real binary: what reaches the streams, and the status, byte for byte.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/expected_texts.hpp"
#include "support/media.hpp"
#include "support/process.hpp"

namespace morvel::test {
namespace {

// One row of the table: the arguments and environment given to a run, and the exact standard
// output, standard error and exit status expected back.
struct BinaryCase {
    const char* why;
    std::vector<std::string> args;
    std::map<std::string, std::optional<std::string>> env;
    std::string out;
    std::string err;
    int status;
};

// Help and version go to standard output with status 0 even when junk follows them, while missing
// or refused arguments go to standard error with status 2. CLICOLOR_FORCE styles help and errors,
// NO_COLOR overrides it, and version text stays plain.
TEST(Binary, CommandLineStageEndsTheProcess) {
    const std::vector<std::string> complete = {"--video", "v.mp4", "--output", "out"};
    // Builds a line in which every required option is present, so only the appended count can be
    // refused.
    const auto with_count = [&](const std::string& count) {
        std::vector<std::string> args = complete;
        args.push_back("--count=" + count);
        return args;
    };
    const std::vector<BinaryCase> cases = {
        {"help", {"--help"}, {}, help_text, "", 0},
        {"help before junk", {"-h", "junk", "--nope"}, {}, help_text, "", 0},
        {"version", {"-V"}, {}, version_text, "", 0},
        {"version before junk", {"--version", "--video"}, {}, version_text, "", 0},
        {"no arguments", {}, {}, "", missing_all(), 2},
        {"refused count", with_count("5x"), {}, "", refused_count("5x", "invalid digit"), 2},
        {"help into a pipe is plain",
         {"--help"},
         {{"TERM", "xterm"}, {"CLICOLOR", "1"}},
         help_text,
         "",
         0},
        {"forced colour in a pipe", {"--help"}, {{"CLICOLOR_FORCE", "1"}}, styled_help_text, "", 0},
        {"forced colour on errors", {}, {{"CLICOLOR_FORCE", "1"}}, "", styled_missing_all, 2},
        {"NO_COLOR wins", {}, {{"CLICOLOR_FORCE", "1"}, {"NO_COLOR", "1"}}, "", missing_all(), 2},
        {"version never styled", {"-V"}, {{"CLICOLOR_FORCE", "1"}}, version_text, "", 0},
    };
    // All rows share one test, so SCOPED_TRACE labels each failure with its row's why.
    for (const BinaryCase& c : cases) {
        SCOPED_TRACE(c.why);
        RunOptions options;
        options.env = c.env;
        const RunResult result = run_morvel(c.args, options);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(result.status, c.status);
    }
}

// Runs the binary through a symlink named "other": the missing-arguments error and the usage line
// both use "other" as the program name, and the version text does not change.
TEST(Binary, UsageNamesTheLinkItWasStartedThrough) {
    const TempDir dir;
    const std::string link = dir / "other";
    ASSERT_EQ(symlink(morvel_binary().c_str(), link.c_str()), 0);

    const RunResult missing = run(link, {});
    EXPECT_EQ(missing.err, missing_all("other"));
    EXPECT_EQ(missing.status, 2);

    const RunResult help = run(link, {"--help"});
    EXPECT_NE(help.out.find("\nUsage: other --video <video>"), std::string::npos) << help.out;

    const RunResult version = run(link, {"-V"});
    EXPECT_EQ(version.out, version_text);
    EXPECT_EQ(version.status, 0);
}

}  // namespace
}  // namespace morvel::test
