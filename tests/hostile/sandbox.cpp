/*
 * Runs the real binary inside a TempDir and checks what it did. run_checked takes a snapshot of
 * every entry except those under the output, runs the binary directly or through a launcher,
 * applies expect_orderly, then takes a second snapshot and requires it to equal the first. A
 * snapshot maps each path to a signature built from what it is: a link's target, the word "dir",
 * or a file's modification time and content.
 */
#include "sandbox.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace morvel::test {

namespace fs = std::filesystem;

namespace {

// A symlink is described by its target and is not followed. A directory is described only by its
// kind. A file is described by its modification time and full content, so rewriting the same bytes
// still changes the signature.
std::string signature(const fs::directory_entry& entry) {
    const fs::file_status status = entry.symlink_status();
    if (fs::is_symlink(status)) return "link " + fs::read_symlink(entry.path()).string();
    if (fs::is_directory(status)) return "dir";
    const auto time = fs::last_write_time(entry.path()).time_since_epoch().count();
    return "file " + std::to_string(time) + " " + read_file(entry.path().string());
}

// Compares path components, not characters. With top /s/out, the path /s/out/x is below it, but
// /s/outer is not. top itself also counts as below, which is why snapshot checks for it
// separately.
bool is_below(const fs::path& path, const fs::path& top) {
    const auto [end, _] = std::mismatch(top.begin(), top.end(), path.begin(), path.end());
    return end == top.end();
}

}  // namespace

std::string Sandbox::put(const std::string& name, const std::string& bytes) const {
    const std::string path = *this / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

std::map<std::string, std::string> Sandbox::snapshot(const std::string& skipped) const {
    std::map<std::string, std::string> entries;
    const fs::path top = fs::path(skipped).lexically_normal();
    auto it = fs::recursive_directory_iterator(root());
    for (; it != fs::recursive_directory_iterator(); ++it) {
        if (it->path() == top) {
            // The output path itself is skipped only when it is a directory. Any other entry at
            // that path, such as a file or a link, is still recorded and so must not change.
            it.disable_recursion_pending();  // the output's contents may change
            if (fs::is_directory(it->symlink_status())) continue;
        }
        if (is_below(it->path(), top) && it->path() != top) continue;
        entries[it->path().string()] = signature(*it);
    }
    return entries;
}

RunResult Sandbox::run_checked(const std::vector<std::string>& args, const std::string& output,
                               const std::vector<std::string>& launcher,
                               const RunOptions& options) const {
    const auto before = snapshot(output);
    RunResult result;
    if (launcher.empty()) {
        result = run_morvel(args, options);
    } else {
        // launcher[0] is the program and the rest are its options, followed by the binary and
        // morvel's arguments. For example, {"/usr/bin/prlimit", "--fsize=300"} runs prlimit
        // --fsize=300 followed by the binary and its arguments.
        std::vector<std::string> launched(launcher.begin() + 1, launcher.end());
        launched.push_back(morvel_binary());
        launched.insert(launched.end(), args.begin(), args.end());
        result = run(launcher.front(), launched, options);
    }
    expect_orderly(result);
    const auto after = snapshot(output);
    // Any added, removed or changed entry outside the output makes the two maps differ.
    EXPECT_TRUE(before == after) << "a file outside the output directory changed";
    return result;
}

std::vector<std::string> unprivileged_launcher() {
    return {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
}

// Runs --version through the launcher; status 0 means switching to user 65534 works on this
// machine.
bool can_run_unprivileged() {
    std::vector<std::string> launcher = unprivileged_launcher();
    const std::string program = launcher.front();
    launcher.erase(launcher.begin());
    launcher.push_back(morvel_binary());
    launcher.push_back("--version");
    return run(program, launcher).status == 0;
}

std::vector<std::string> morvel_args(const std::string& video, const std::string& output,
                                     const std::string& count) {
    return {"--video", video, "--output", output, "--count", count};
}

// Status 0 must come with an empty standard error. Status 1 must come with exactly one newline, at
// the end, on a line starting "Error: ". Any signal or other status fails.
void expect_orderly(const RunResult& result) {
    EXPECT_EQ(result.signal, 0) << "ended by a signal; stderr: " << result.err;
    EXPECT_TRUE(result.status == 0 || result.status == 1)
        << "status " << result.status << "; stderr: " << result.err;
    EXPECT_EQ(result.out, "");
    if (result.status == 0) {
        EXPECT_EQ(result.err, "");
        return;
    }
    EXPECT_TRUE(result.err.starts_with("Error: ")) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_TRUE(result.err.ends_with('\n')) << result.err;
}

}  // namespace morvel::test
