/*
 * Makes and locates test media and scratch space. make_media returns a path under
 * MORVEL_MEDIA_CACHE and runs the ffmpeg command through shell only when that file is absent; it
 * writes to a per-process temporary name and renames the result into place only on success.
 * TempDir makes a unique directory with mkdtemp, and its destructor restores owner permissions
 * before removing the directory recursively.
 */
#include "support/media.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace morvel::test {

namespace fs = std::filesystem;

// std::system's raw status is decoded here: a normal exit yields its exit code, and anything else,
// such as a shell ended by a signal, yields -1.
int shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string make_media(const std::string& name, const std::string& ffmpeg_args) {
    const fs::path dir = MORVEL_MEDIA_CACHE;
    const fs::path path = dir / name;
    if (fs::exists(path)) return path.string();
    fs::create_directories(dir);
    // The pid in the temporary name keeps concurrent test processes from writing to the same
    // partial file. Both names sit in one directory, so rename moves the finished file in as a
    // single step.
    const fs::path temporary =
        dir / (".tmp-" + std::to_string(getpid()) + "-" + name);
    const std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -y " +
                                ffmpeg_args + " '" + temporary.string() + "'";
    const int status = shell(command);
    EXPECT_EQ(status, 0) << "could not make test media: " << command;
    // On failure the temporary file stays behind, and the final path is still returned, so the
    // test's later use of it fails too.
    if (status == 0) fs::rename(temporary, path);
    return path.string();
}

std::string sample_clip() { return std::string(MORVEL_SOURCE_DIR) + "/data/sample.mp4"; }

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "morvel-test-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX suffix in place, so the pattern must be a writable buffer.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // Tests may leave directories without write permission behind.
    shell("chmod -R u+rwx '" + path_ + "' 2>/dev/null");
    fs::remove_all(path_, ignored);
}

}  // namespace morvel::test
