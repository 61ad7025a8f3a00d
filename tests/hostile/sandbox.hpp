// A scratch tree for one run of the real binary, and the promises every
// run keeps whatever its input: status 0 or 1, never a signal, at most the
// one report line, nothing touched outside the output directory.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "support/media.hpp"
#include "support/process.hpp"

namespace morvel::test {

class Sandbox {
public:
    const std::string& root() const { return dir_.path(); }
    std::string operator/(const std::string& name) const { return dir_ / name; }

    // Copies `bytes` to a file in the sandbox; returns its path.
    std::string put(const std::string& name, const std::string& bytes) const;

    // Runs morvel, started through `launcher` when one is given, and
    // checks the promises; files inside `output` may change, nothing else
    // in the sandbox may.
    RunResult run_checked(const std::vector<std::string>& args, const std::string& output,
                          const std::vector<std::string>& launcher = {},
                          const RunOptions& options = {}) const;

private:
    // Every entry below the root but those below `skipped`: its kind,
    // size, modification time and content.
    std::map<std::string, std::string> snapshot(const std::string& skipped) const;

    TempDir dir_;
};

// Starts a program as user and group 65534, for which permission bits hold.
std::vector<std::string> unprivileged_launcher();
// Whether unprivileged_launcher() works here.
bool can_run_unprivileged();

// The argument list of one run.
std::vector<std::string> morvel_args(const std::string& video, const std::string& output,
                                     const std::string& count);

// Status 0 with nothing printed, or status 1 with exactly one "Error: " line.
void expect_orderly(const RunResult& result);

}  // namespace morvel::test
