/*
 * Runs a test step in a forked child. When the child starts as root, it first drops its
 * supplementary groups, then its group and user IDs, to 65534. The step's text comes back through
 * a pipe, and the parent reads until end of file before reaping the child. Any abnormal or
 * non-zero exit becomes std::nullopt.
 */
#include "support/unprivileged.hpp"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace morvel::test {

namespace {

constexpr uid_t nobody = 65534;

bool drop_privileges() {
    // A process that is not root already obeys permission bits, so it keeps its IDs.
    if (geteuid() != 0) return true;
    // Groups go before the user ID, because once setresuid gives up root the process can no longer
    // change them.
    return setgroups(0, nullptr) == 0 && setresgid(nobody, nobody, nobody) == 0 &&
           setresuid(nobody, nobody, nobody) == 0;
}

}  // namespace

std::optional<std::string> run_unprivileged(const std::function<std::string()>& step) {
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) return std::nullopt;
    const pid_t child = fork();
    if (child < 0) return std::nullopt;
    if (child == 0) {
        close(pipe_ends[0]);
        if (!drop_privileges()) _exit(77);
        const std::string text = step();
        const bool sent =
            write(pipe_ends[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
        _exit(sent ? 0 : 1);
    }
    close(pipe_ends[1]);
    std::string text;
    char chunk[256];
    for (ssize_t got; (got = read(pipe_ends[0], chunk, sizeof chunk)) > 0;) {
        text.append(chunk, static_cast<std::size_t>(got));
    }
    close(pipe_ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return text;
}

}  // namespace morvel::test
