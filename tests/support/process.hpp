// Runs a program to completion and captures what it printed.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace morvel::test {

struct RunResult {
    int status = -1;  // exit status, or -1 when ended by a signal
    int signal = 0;   // the ending signal, 0 when it exited
    std::string out;
    std::string err;
};

struct RunOptions {
    // Variables to set (a value) or to remove (std::nullopt) for the child.
    std::map<std::string, std::optional<std::string>> env;
    std::string working_directory;            // empty: the test's own
    bool close_stderr = false;                // start the child with descriptor 2 closed
    bool stderr_reader_gone = false;          // descriptor 2 a pipe whose reader has closed
    std::vector<std::string> argv0_override;  // unused unless set: argv[0] differs from the path
    // Standard input: /dev/null when empty; else this path, opened without
    // waiting for a writer, so that a FIFO serves as a pipe.
    std::string stdin_path;
};

// argv[0] is `program` unless options say otherwise. The colour variables
// (NO_COLOR, CLICOLOR_FORCE, CLICOLOR, TERM, CI) are removed by default so
// that results do not depend on the caller's environment.
RunResult run(const std::string& program, const std::vector<std::string>& args,
              const RunOptions& options = {});

// The morvel binary under test.
RunResult run_morvel(const std::vector<std::string>& args, const RunOptions& options = {});

std::string morvel_binary();

}  // namespace morvel::test
