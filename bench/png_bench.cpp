// The PNG encoder on 1920×1080 frames: ffmpeg's testsrc2 (clean and cheap to
// compress), noise (which takes the stored form), and a key frame of the
// camera-like clip that bench/e2e/run makes, named by MORVEL_CAMERA_CLIP
// (its benchmarks are skipped without it).
#include <benchmark/benchmark.h>
#include <isa-l.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "png/encoder.hpp"
#include "png/file.hpp"
#include "png/filter.hpp"
#include "png/zlib.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::uint32_t width = 1920, height = 1080;
constexpr std::size_t row_len = width * 4;
constexpr std::size_t frame_size = row_len * height;
constexpr std::size_t filtered_size = frame_size + height;

// One RGBA frame through the ffmpeg tool, given its input options.
Bytes ffmpeg_frame(const std::string& input, const std::string& name) {
    const std::string path = MORVEL_BENCH_DIR "/" + name + "-1920x1080.rgba";
    const std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -y " + input +
                                " -frames:v 1 -pix_fmt rgba -f rawvideo '" + path + "'";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("ffmpeg failed");
    std::ifstream in(path, std::ios::binary);
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() != frame_size) throw std::runtime_error("unexpected frame size");
    return bytes;
}

const Bytes& video_frame() {
    static const Bytes frame = ffmpeg_frame("-f lavfi -i testsrc2=size=1920x1080", "testsrc2");
    return frame;
}

const char* camera_clip() { return std::getenv("MORVEL_CAMERA_CLIP"); }

// The key frame at 30 s, as morvel would capture it.
const Bytes& camera_frame() {
    static const Bytes frame =
        ffmpeg_frame("-ss 30 -i '" + std::string(camera_clip()) + "'", "camera");
    return frame;
}

const Bytes& noise_frame() {
    static const Bytes frame = [] {
        std::mt19937 random(1);
        Bytes bytes(frame_size);
        for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
        return bytes;
    }();
    return frame;
}

// The frame argument of each benchmark.
enum Frame : std::int64_t { testsrc2 = 0, noise = 1, camera = 2 };

// False, with the benchmark skipped, when the frame is not to be had.
bool have_frame(benchmark::State& state) {
    if (state.range(0) != camera || camera_clip() != nullptr) return true;
    state.SkipWithError("set MORVEL_CAMERA_CLIP to the camera-like clip");
    return false;
}

const Bytes& frame(const benchmark::State& state) {
    switch (state.range(0)) {
        case testsrc2: return video_frame();
        case noise: return noise_frame();
        default: return camera_frame();
    }
}

const char* frame_name(const benchmark::State& state) {
    constexpr const char* names[] = {"testsrc2", "noise", "camera"};
    return names[state.range(0)];
}

void name_frame(benchmark::State& state) { state.SetLabel(frame_name(state)); }

// Filter selection: all four filters, their scores, the choice, the copy.
void filter_selection(benchmark::State& state) {
    if (!have_frame(state)) return;
    const Bytes& rgba = frame(state);
    morvel::RowFilter filter;
    Bytes out(filtered_size);
    for (auto _ : state) {
        filter.filter_image(rgba, row_len, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * frame_size);
    name_frame(state);
}
BENCHMARK(filter_selection)->Arg(testsrc2)->Arg(noise)->Arg(camera)->Unit(benchmark::kMillisecond);

// The kernel alone per instruction set: 0 portable, 1 SSE2, 2 AVX2.
void filter_kernel(benchmark::State& state) {
    struct Kernel {
        morvel::FilterKernel run;
        const char* name;
        bool runs_here;
    };
    const Kernel kernels[] = {
        {morvel::filter_candidates_portable, "portable", true},
#if MORVEL_X86_SIMD
        {morvel::filter_candidates_sse2, "sse2", true},
        {morvel::filter_candidates_avx2, "avx2", morvel::cpu_has_avx2()},
#endif
    };
    const auto index = static_cast<std::size_t>(state.range(0));
    if (index >= std::size(kernels) || !kernels[index].runs_here) {
        state.SkipWithError("not in this build or on this processor");
        return;
    }
    const Kernel& kernel = kernels[index];
    const Bytes& rgba = video_frame();
    Bytes scratch(4 * row_len);
    std::uint8_t* candidates[4];
    for (std::size_t f = 0; f < 4; ++f) candidates[f] = scratch.data() + f * row_len;
    morvel::FilterScores scores{};
    for (auto _ : state) {
        for (std::size_t y = 1; y < height; ++y) {
            kernel.run(rgba.data() + y * row_len, rgba.data() + (y - 1) * row_len, row_len,
                       candidates, scores.data());
        }
        benchmark::DoNotOptimize(scores);
    }
    state.SetBytesProcessed(state.iterations() * (frame_size - row_len));
    state.SetLabel(kernel.name);
}
BENCHMARK(filter_kernel)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Our deflate alone, on the frame filtered beforehand and fed in pieces of
// 256 KiB as the encoder feeds it (noise would not fit).
void deflate_alone(benchmark::State& state) {
    if (!have_frame(state)) return;
    Bytes filtered(filtered_size);
    morvel::RowFilter().filter_image(frame(state), row_len, filtered.data());
    const std::size_t cap = morvel::stored_zlib_size(filtered_size);
    Bytes out(cap + morvel::ZlibDeflater::slack);
    constexpr std::size_t piece = 256 * 1024;
    morvel::ZlibDeflater deflater;
    std::size_t length = 0;
    for (auto _ : state) {
        deflater.start({out.data(), cap});
        for (std::size_t at = 0; at < filtered_size; at += piece) {
            const std::size_t size = std::min(piece, filtered_size - at);
            if (!deflater.take({filtered.data() + at, size}, at + size == filtered_size)) {
                state.SkipWithError("did not fit");
                return;
            }
        }
        length = deflater.length();
        benchmark::DoNotOptimize(length);
    }
    state.SetBytesProcessed(state.iterations() * filtered_size);
    state.counters["ratio"] = double(length) / filtered_size;
    name_frame(state);
}
BENCHMARK(deflate_alone)->Arg(testsrc2)->Arg(camera)->Unit(benchmark::kMillisecond);

// ISA-L's deflate into a zlib stream at any of its levels, 0 to 3, with the
// level buffer that levels 1 to 3 need: the general encoder, for weighing our
// own against it on the same filtered rows.
class LevelDeflater {
public:
    explicit LevelDeflater(int level) : level_(level), level_buf_(level_buf_size(level)) {}

    void start(Bytes& out) {
        isal_deflate_init(&stream_);
        stream_.level = static_cast<std::uint32_t>(level_);
        stream_.level_buf = level_buf_.empty() ? nullptr : level_buf_.data();
        stream_.level_buf_size = static_cast<std::uint32_t>(level_buf_.size());
        stream_.gzip_flag = IGZIP_ZLIB;
        stream_.flush = NO_FLUSH;
        stream_.next_out = out.data();
        stream_.avail_out = static_cast<std::uint32_t>(out.size());
    }

    bool take(const std::uint8_t* input, std::size_t size, bool last) {
        stream_.next_in = const_cast<std::uint8_t*>(input);
        stream_.avail_in = static_cast<std::uint32_t>(size);
        stream_.end_of_stream = last ? 1 : 0;
        if (isal_deflate(&stream_) != COMP_OK || stream_.avail_in != 0) return false;
        return !last || stream_.internal_state.state == ZSTATE_END;
    }

    std::size_t length() const { return stream_.total_out; }

private:
    static std::size_t level_buf_size(int level) {
        switch (level) {
            case 1: return ISAL_DEF_LVL1_DEFAULT;
            case 2: return ISAL_DEF_LVL2_DEFAULT;
            case 3: return ISAL_DEF_LVL3_DEFAULT;
            default: return 0;
        }
    }

    int level_;
    Bytes level_buf_;
    isal_zstream stream_{};
};

// Deflate alone at each level, on the frame filtered beforehand.
void deflate_level(benchmark::State& state) {
    if (!have_frame(state)) return;
    Bytes filtered(filtered_size);
    morvel::RowFilter().filter_image(frame(state), row_len, filtered.data());
    // Room for any level's stream, even one a little longer than its input.
    Bytes out(filtered_size + filtered_size / 8 + (1 << 20));
    LevelDeflater deflater(static_cast<int>(state.range(1)));
    for (auto _ : state) {
        deflater.start(out);
        if (!deflater.take(filtered.data(), filtered.size(), true)) {
            state.SkipWithError("deflate failed");
            return;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * filtered_size);
    state.counters["ratio"] = double(deflater.length()) / filtered_size;
    state.SetLabel(std::string(frame_name(state)) + " level " + std::to_string(state.range(1)));
}
BENCHMARK(deflate_level)
    ->ArgsProduct({{testsrc2, camera}, {0, 1, 2, 3}})
    ->ArgNames({"frame", "level"})
    ->Unit(benchmark::kMillisecond);

// The one use of the PNG encoder's interface, so that a change to it is
// made here alone.
bool encode_png_file(morvel::PngEncoder& encoder, const std::string& path, const Bytes& rgba) {
    const auto png = encoder.encode(rgba, width, height);
    return png && morvel::write_png_file(path, *png, width, height);
}

// The whole encode to a file: filters, deflate, CRC, the file's one write.
void encode_to_file(benchmark::State& state) {
    if (!have_frame(state)) return;
    const Bytes& rgba = frame(state);
    const std::string path = MORVEL_BENCH_DIR "/encoded.png";
    morvel::PngEncoder encoder;
    for (auto _ : state) {
        // A new file, as each run's are: overwriting one makes ext4 flush it
        // at close.
        state.PauseTiming();
        unlink(path.c_str());
        state.ResumeTiming();
        if (!encode_png_file(encoder, path, rgba)) {
            state.SkipWithError("write failed");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * frame_size);
    name_frame(state);
}
BENCHMARK(encode_to_file)->Arg(testsrc2)->Arg(noise)->Arg(camera)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
