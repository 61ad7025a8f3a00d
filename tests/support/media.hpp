// Test media made on demand with the ffmpeg tool and cached in the build tree.
#pragma once

#include <string>

namespace morvel::test {

// The path of `name` in the media cache. When it is not there yet, runs
// `ffmpeg -hide_banner -loglevel error -y <ffmpeg_args> <path>` to make it
// (written under a temporary name first, so parallel tests never see half a
// file). Fails the calling test when ffmpeg fails.
std::string make_media(const std::string& name, const std::string& ffmpeg_args);

// The bundled sample clip.
std::string sample_clip();

// Runs a shell command; returns its exit status.
int shell(const std::string& command);

// Reads a whole file; empty when it cannot be read.
std::string read_file(const std::string& path);

// A fresh, empty directory removed (with its contents) at the end of scope.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

}  // namespace morvel::test
