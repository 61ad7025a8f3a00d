// An anonymous in-memory file with a path, so that code that opens files by
// name can be fed fuzz bytes without touching the disk.
#pragma once

#include <span>
#include <string>

namespace morvel::fuzz {

class ScratchFile {
public:
    ScratchFile();  // aborts when no memory file can be made
    ~ScratchFile();
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    // A name that opens this file ("/proc/self/fd/<n>").
    const std::string& path() const { return path_; }
    // Replaces the content with `bytes`.
    void assign(std::span<const unsigned char> bytes);
    // The current content.
    std::string read() const;

private:
    int fd_;
    std::string path_;
};

}  // namespace morvel::fuzz
