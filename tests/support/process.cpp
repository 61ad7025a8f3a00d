/*
 * Starts a program with fork and execve and captures its output. Its standard input comes from
 * /dev/null or a given path, and its stdout and stderr are read through two pipes. After that it
 * waits for the program and records either its exit status or the signal that ended it.
 * child_environment builds the child's environment from the parent's, with the colour variables
 * removed and the caller's changes applied. drain reads both pipes at once through poll until each
 * reaches end of file. run drains before it calls waitpid, because a child blocked writing to a
 * full pipe would never exit.
 */
#include "support/process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace morvel::test {

namespace {

// Each name in changes is dropped from the inherited list and added back only when it has a value.
// So std::nullopt removes a variable and a value replaces it: env {TERM: "dumb"} yields exactly
// one TERM=dumb.
std::vector<std::string> child_environment(const RunOptions& options) {
    std::map<std::string, std::optional<std::string>> changes = {
        {"NO_COLOR", std::nullopt}, {"CLICOLOR_FORCE", std::nullopt},
        {"CLICOLOR", std::nullopt}, {"TERM", std::nullopt},
        {"CI", std::nullopt},
    };
    for (const auto& [name, value] : options.env) changes[name] = value;

    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        // If an entry has no '=', find returns npos and the whole entry becomes the name.
        const std::string name = text.substr(0, text.find('='));
        if (!changes.contains(name)) result.push_back(text);
    }
    for (const auto& [name, value] : changes) {
        if (value) result.push_back(name + "=" + *value);
    }
    return result;
}

void drain(int out_fd, int err_fd, std::string& out, std::string& err) {
    pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
    std::string* sinks[2] = {&out, &err};
    // A negative descriptor is not counted, and poll skips negative fds, so passing -1 for stderr
    // drains stdout alone.
    int open_count = (out_fd >= 0) + (err_fd >= 0);
    if (out_fd < 0) fds[0].fd = -1;
    if (err_fd < 0) fds[1].fd = -1;
    char buffer[65536];
    while (open_count > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("poll failed");
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open_count;
            }
        }
    }
}

}  // namespace

RunResult run(const std::string& program, const std::vector<std::string>& args,
              const RunOptions& options) {
    int out_pipe[2];
    int err_pipe[2];
    // O_CLOEXEC keeps these pipe ends out of the executed program. The dup2 copies onto 0, 1 and 2
    // do not carry that flag, so they survive execve.
    if (pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    std::vector<std::string> argv_text;
    // Only the first element of argv0_override is used.
    argv_text.push_back(options.argv0_override.empty() ? program : options.argv0_override[0]);
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv and envp hold pointers into argv_text and env_text, which must stay alive until execve
    // in the child.
    for (auto& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env_text = child_environment(options);
    std::vector<char*> envp;
    for (auto& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);

    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        const int in_fd = options.stdin_path.empty()
                              ? open("/dev/null", O_RDONLY)
                              : open(options.stdin_path.c_str(), O_RDONLY | O_NONBLOCK);
        fcntl(in_fd, F_SETFL, 0);
        dup2(in_fd, 0);
        dup2(out_pipe[1], 1);
        // With close_stderr set, the child has no descriptor 2 at all. The pipe's write end is
        // close-on-exec, so the parent still sees end of file on that pipe.
        if (options.close_stderr) {
            close(2);
        } else {
            dup2(err_pipe[1], 2);
        }
        if (!options.working_directory.empty() && chdir(options.working_directory.c_str()) != 0) {
            // A failed chdir or execve exits with 127, and the caller sees that as the status.
            _exit(127);
        }
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    // The parent must close its copies of the write ends, or the pipes never reach end of file and
    // drain blocks forever.
    close(out_pipe[1]);
    close(err_pipe[1]);
    // Closing the read end before anything is read makes the child's writes to stderr fail with
    // EPIPE, or raise SIGPIPE.
    if (options.stderr_reader_gone) {
        close(err_pipe[0]);
        err_pipe[0] = -1;
    }

    RunResult result;
    drain(out_pipe[0], err_pipe[0], result.out, result.err);
    int wstatus = 0;
    // Retries waitpid when a signal interrupts it. If the child neither exited nor was signalled,
    // status stays -1 and signal stays 0.
    while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(wstatus)) {
        result.status = WEXITSTATUS(wstatus);
    } else if (WIFSIGNALED(wstatus)) {
        result.signal = WTERMSIG(wstatus);
    }
    return result;
}

std::string morvel_binary() { return MORVEL_BINARY; }

RunResult run_morvel(const std::vector<std::string>& args, const RunOptions& options) {
    return run(morvel_binary(), args, options);
}

}  // namespace morvel::test
