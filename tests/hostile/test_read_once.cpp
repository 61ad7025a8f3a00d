// Inputs that can be read only once: each job opens the input by itself, so
// such an input must end the run at once with its one report line, never
// leave the report job waiting for a writer that has gone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "sandbox.hpp"

namespace morvel::test {
namespace {

namespace fs = std::filesystem;

// A run that hangs is ended here and fails the row instead of the suite.
const std::vector<std::string> bounded = {"/usr/bin/timeout", "-s", "KILL", "20"};

// A FIFO with a child process waiting to write a clip into it, as
// `cat clip.mp4 > fifo &` does. The child is ended with the scope.
class FedFifo {
public:
    FedFifo(const std::string& path, const std::string& clip) : path_(path) {
        if (mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
        const std::string bytes = read_file(clip);
        pid_ = fork();
        if (pid_ < 0) throw std::runtime_error("fork failed");
        if (pid_ == 0) feed(bytes);
    }
    ~FedFifo() {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    FedFifo(const FedFifo&) = delete;
    FedFifo& operator=(const FedFifo&) = delete;
    const std::string& path() const { return path_; }

private:
    [[noreturn]] void feed(const std::string& bytes) const {
        const int fd = open(path_.c_str(), O_WRONLY);  // waits for a reader
        std::size_t done = 0;
        while (fd >= 0 && done < bytes.size()) {
            const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        _exit(0);
    }

    std::string path_;
    pid_t pid_ = -1;
};

// The terminal side of a new pseudo-terminal, a character device that
// cannot seek; none where the system offers no pseudo-terminals.
class Terminal {
public:
    Terminal() : fd_(posix_openpt(O_RDWR | O_NOCTTY)) {
        if (fd_ >= 0 && grantpt(fd_) == 0 && unlockpt(fd_) == 0) {
            if (const char* name = ptsname(fd_)) path_ = name;
        }
    }
    ~Terminal() {
        if (fd_ >= 0) close(fd_);
    }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;
    const std::optional<std::string>& path() const { return path_; }

private:
    int fd_;
    std::optional<std::string> path_;
};

struct ReadOnce {
    std::string name;
    std::string video;  // "{fifo}" stands for the FIFO's path
    std::string count;
    bool stdin_from_fifo;  // standard input is the FIFO
};

void PrintTo(const ReadOnce& row, std::ostream* os) { *os << row.name; }

std::string with_fifo(const std::string& text, const std::string& fifo) {
    const std::size_t at = text.find("{fifo}");
    if (at == std::string::npos) return text;
    return text.substr(0, at) + fifo + text.substr(at + 6);
}

const ReadOnce read_once_inputs[] = {
    {"fifo", "{fifo}", "3", false},
    // Nothing to capture: the report job alone would have waited.
    {"fifo_count_0", "{fifo}", "0", false},
    {"fifo_as_file_url", "file:{fifo}", "3", false},
    {"pipe_protocol", "pipe:", "3", true},
    {"pipe_protocol_fd_0", "pipe:0", "3", true},
    {"dev_stdin_on_a_pipe", "/dev/stdin", "3", true},
};

class ReadOnceInput : public testing::TestWithParam<ReadOnce> {};

// The FIFO lies outside the sandbox, whose check of untouched files would
// read it.
TEST_P(ReadOnceInput, EndsAtOnceWithItsLine) {
    const ReadOnce& row = GetParam();
    const TempDir fifo_dir;
    const FedFifo fifo(fifo_dir / "clip.fifo", sample_clip());
    const Sandbox sandbox;
    if (row.count == "0") fs::create_directory(sandbox / "out");
    RunOptions options;
    if (row.stdin_from_fifo) options.stdin_path = fifo.path();
    const std::string video = with_fifo(row.video, fifo.path());
    const RunResult result = sandbox.run_checked(morvel_args(video, sandbox / "out", row.count),
                                                 sandbox / "out", bounded, options);
    EXPECT_EQ(result.err, "Error: \"Input can be read only once: " + video + "\"\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(fs::exists(sandbox / "out"), row.count == "0") << "the screenshot job wrote";
    EXPECT_FALSE(fs::exists(sandbox / "out/info.json"));
}

INSTANTIATE_TEST_SUITE_P(Rows, ReadOnceInput, testing::ValuesIn(read_once_inputs),
                         [](const auto& row) { return row.param.name; });

TEST(ReadOnceInput, TerminalEndsAtOnceWithItsLine) {
    const Terminal terminal;
    if (!terminal.path()) GTEST_SKIP() << "no pseudo-terminals here";
    const Sandbox sandbox;
    const RunResult result = sandbox.run_checked(
        morvel_args(*terminal.path(), sandbox / "out", "3"), sandbox / "out", bounded);
    EXPECT_EQ(result.err, "Error: \"Input can be read only once: " + *terminal.path() + "\"\n");
    EXPECT_FALSE(fs::exists(sandbox / "out"));
}

// /dev/stdin on a file opens afresh at its start, so both jobs read it whole.
TEST(ReadOnceInput, DevStdinOnAFileIsReadTwice) {
    const Sandbox sandbox;
    RunOptions options;
    options.stdin_path = sample_clip();
    const RunResult result = sandbox.run_checked(morvel_args("/dev/stdin", sandbox / "out", "3"),
                                                 sandbox / "out", bounded, options);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(fs::exists(sandbox / "out/frame_0.png"));
    EXPECT_TRUE(fs::exists(sandbox / "out/info.json"));
}

}  // namespace
}  // namespace morvel::test
