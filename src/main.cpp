// Process entry: prepares the descriptors and signals, runs one job after
// the other and turns the first error into the one-line final report.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>

#include "cli.hpp"
#include "ffmpeg/libav.hpp"
#include "platform/error.hpp"
#include "platform/write_file.hpp"
#include "preview/preview.hpp"
#include "video_info/video_info.hpp"

namespace {

// Files opened later must never become descriptors 0-2.
void open_missing_standard_descriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int opened = open("/dev/null", O_RDWR);
        if (opened != fd) std::abort();
    }
}

// Straight to descriptor 2, without a buffer of its own; a failure is
// ignored: the status stays 1 whether or not anybody reads the line.
void write_report_line(std::string_view line) {
    (void)morvel::write_fully(STDERR_FILENO, line.data(), line.size());
}

// One run: the command line, then the screenshot job, then the report job
// only when the screenshots are all written.
morvel::Status run_main() {
    const morvel::Args args = morvel::parse_arguments();
    // FFmpeg prints nothing short of a panic from here on.
    av_log_set_level(AV_LOG_PANIC);
    if (auto previews = morvel::generate_previews(args.video, args.output, args.count); !previews) {
        return previews;
    }
    return morvel::video_info(args.video, args.output);
}

}  // namespace

int main(int argc, char** argv) {
    open_missing_standard_descriptors();
    // A write to a pipe without a reader, or past a file-size limit, then
    // fails (EPIPE, EFBIG) like any other write instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    morvel::hold_process_arguments(argc, argv);
    // Errors are values. Memory refused to the standard library's own
    // allocations (texts, lists, records) throws instead, and the run then
    // ends here with the line of a refusal made a value; files already
    // written stay, as after any other failure.
    try {
        const morvel::Status result = run_main();
        if (result) return 0;
        write_report_line("Error: " + morvel::describe(result.error()) + "\n");
    } catch (const std::bad_alloc&) {
        write_report_line(morvel::memory_refused_line());
    }
    return 1;
}
