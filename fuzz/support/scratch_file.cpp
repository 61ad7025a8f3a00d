/*
 * Wraps a memfd as a file that has a path, so code that opens by name can read fuzz bytes. Each
 * call aborts through require() on failure. assign() empties the file first, then writes at
 * explicit offsets, looping over short writes. A write of zero bytes aborts instead of looping for
 * ever. read() preads 64 KiB chunks from offset 0 until it reaches the end. Neither method depends
 * on the descriptor's file position.
 */
#include "support/scratch_file.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include "support/check.hpp"

namespace morvel::fuzz {

ScratchFile::ScratchFile() : fd_(memfd_create("fuzz-input", MFD_CLOEXEC)) {
    require(fd_ >= 0, "a memory file can be made");
    path_ = "/proc/self/fd/" + std::to_string(fd_);
}

ScratchFile::~ScratchFile() { close(fd_); }

void ScratchFile::assign(std::span<const unsigned char> bytes) {
    require(ftruncate(fd_, 0) == 0, "the memory file can be emptied");
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = pwrite(fd_, bytes.data() + done, bytes.size() - done,
                                 static_cast<off_t>(done));
        require(n > 0, "the memory file takes the input");
        done += static_cast<std::size_t>(n);
    }
}

std::string ScratchFile::read() const {
    std::string content;
    char chunk[65536];
    for (off_t at = 0;;) {
        const ssize_t n = pread(fd_, chunk, sizeof chunk, at);
        require(n >= 0, "the memory file can be read");
        if (n == 0) return content;
        content.append(chunk, static_cast<std::size_t>(n));
        at += n;
    }
}

}  // namespace morvel::fuzz
