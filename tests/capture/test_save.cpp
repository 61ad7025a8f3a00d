/*
 * Tests save_png, which writes each non-empty entry of a list of encoded PNGs to
 * <output>/frame_<i>.png, i being the entry's list index, after creating the directory and its
 * parents. Shots mirrors the capture loop's list: images owns the encoded bytes, and entries holds
 * spans into them or empty spans for missing shots. Errors come back as statuses whose
 * descriptions name the errno code, kind and message. Some failures happen while creating
 * directories, some while writing a file. The permission test runs the save as an unprivileged
 * user and skips when that is impossible.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "png/encoder.hpp"
#include "preview/save.hpp"
#include "support/media.hpp"
#include "support/png_check.hpp"
#include "support/unprivileged.hpp"

namespace morvel {
namespace {

namespace fs = std::filesystem;
using test::read_file;

constexpr std::uint32_t width = 6, height = 4;
// RGBA bytes of the 6×4 picture: 6 × 4 × 4 = 96.
constexpr std::size_t frame_size = width * height * 4;

// Screenshots as the capture loop holds them: entry i the PNG image of
// noise seeded with i, encoded at width × height, or nothing.
struct Shots {
    std::vector<std::vector<std::uint8_t>> images;
    std::vector<std::span<const std::uint8_t>> entries;
};

Shots screenshots(const std::vector<bool>& present) {
    Shots shots;
    // Reserving for every entry keeps images from reallocating, which would leave the spans
    // already in entries dangling.
    shots.images.reserve(present.size());
    PngEncoder encoder;
    for (std::size_t i = 0; i < present.size(); ++i) {
        if (!present[i]) {
            // An empty span stands for a missing screenshot; save_png skips it but later entries
            // keep their indices.
            shots.entries.emplace_back();
            continue;
        }
        const auto png =
            encoder.encode(test::noise(frame_size, static_cast<std::uint32_t>(i)), width, height);
        EXPECT_TRUE(png.has_value());
        shots.images.emplace_back(png->begin(), png->end());
        shots.entries.emplace_back(shots.images.back());
    }
    return shots;
}

Status save(const std::string& output, const Shots& shots, std::uint32_t w = width,
            std::uint32_t h = height) {
    return save_png(output, shots.entries, w, h);
}

std::string description(const Status& status) {
    return status ? "success" : describe(status.error());
}

// The frame_<i>.png files in `dir`, in the order of their index.
std::vector<std::string> png_names(const std::string& dir) {
    std::vector<std::string> names;
    // Indices below 64 only, enough for the at most eleven entries used here.
    for (std::size_t i = 0; i < 64; ++i) {
        const std::string name = "frame_" + std::to_string(i) + ".png";
        if (fs::exists(dir + "/" + name)) names.push_back(name);
    }
    return names;
}

// The file holds the screenshot's bytes exactly, and they decode to its pixels.
void expect_frame(const std::string& path, std::span<const std::uint8_t> bytes,
                  std::uint32_t seed) {
    // Byte equality shows the PNG is stored as given, not re-encoded.
    EXPECT_EQ(read_file(path), std::string(bytes.begin(), bytes.end())) << path;
    const auto decoded = test::decode_png(path);
    ASSERT_TRUE(decoded.ok) << path << ": " << decoded.message;
    EXPECT_EQ(decoded.width, width);
    EXPECT_EQ(decoded.height, height);
    EXPECT_EQ(decoded.rgba, test::noise(frame_size, seed)) << path;
}

TEST(SavePng, WritesEveryNonEmptyEntryUnderItsListIndex) {
    struct Case {
        const char* name;
        std::vector<bool> present;
        std::vector<std::string> files;
    };
    const Case cases[] = {
        {"empty list", {}, {}},
        {"all empty", {false, false}, {}},
        {"gaps", {false, true, false, true}, {"frame_1.png", "frame_3.png"}},
        {"eleven",
         std::vector<bool>(11, true),
         {"frame_0.png", "frame_1.png", "frame_2.png", "frame_3.png", "frame_4.png", "frame_5.png",
          "frame_6.png", "frame_7.png", "frame_8.png", "frame_9.png", "frame_10.png"}},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        const std::string output = dir / "shots";
        const Shots shots = screenshots(c.present);
        EXPECT_EQ(description(save(output, shots)), "success") << c.name;
        // Even an empty list creates the directory.
        EXPECT_TRUE(fs::is_directory(output)) << c.name;
        // The "gaps" case shows names follow the list index, not the count of files written.
        EXPECT_EQ(png_names(output), c.files) << c.name;
        for (std::size_t i = 0; i < shots.entries.size(); ++i) {
            if (!shots.entries[i].empty()) {
                expect_frame(output + "/frame_" + std::to_string(i) + ".png", shots.entries[i],
                             static_cast<std::uint32_t>(i));
            }
        }
    }
}

TEST(SavePng, CreatesMissingParentsWithModes0777And0666LessTheUmask) {
    test::TempDir dir;
    const std::string output = dir / "a/b/c";
    // A known umask of 022 turns 0777 into 0755 and 0666 into 0644. The old umask is restored
    // before any assertion can end the test early.
    const mode_t old_umask = umask(022);
    const auto saved = save(output, screenshots({true}));
    umask(old_umask);
    ASSERT_EQ(description(saved), "success");
    for (const char* sub : {"a", "a/b", "a/b/c"}) {
        EXPECT_EQ(fs::status(dir / sub).permissions(), fs::perms(0755)) << sub;
    }
    EXPECT_EQ(fs::status(output + "/frame_0.png").permissions(), fs::perms(0644));
}

TEST(SavePng, AcceptsAnExistingDirectoryOrALinkToOneAndLeavesOtherFiles) {
    test::TempDir dir;
    fs::create_directory(dir / "real");
    fs::create_directory_symlink(dir / "real", dir / "link");
    test::shell("echo keep > '" + (dir / "real/other.txt") + "'");
    // "real/" checks a trailing slash; every save lands in real, read below through "real//".
    for (const char* output : {"real", "link", "real/"}) {
        EXPECT_EQ(description(save(dir / output, screenshots({true}))), "success") << output;
    }
    // Files already in the directory are left untouched.
    EXPECT_EQ(read_file(dir / "real/other.txt"), "keep\n");
    expect_frame(dir / "real//frame_0.png", screenshots({true}).entries[0], 0);
}

TEST(SavePng, DirectoryFailuresAreOsErrors) {
    test::TempDir dir;
    test::shell("touch '" + (dir / "file") + "'");
    struct Case {
        std::string output;
        const char* description;
    };
    const Case cases[] = {
        {dir / "file", R"(Os { code: 17, kind: AlreadyExists, message: "File exists" })"},
        {dir / "file/sub/deeper",
         R"(Os { code: 20, kind: NotADirectory, message: "Not a directory" })"},
        {std::string("a\0b", 3),
         R"(Error { kind: InvalidInput, message: "file name contained an unexpected NUL byte" })"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(description(save(c.output, screenshots({true}))), c.description) << c.output;
    }
}

// width × 4 × height beyond 64 bits fails at the first non-empty entry,
// before its file is touched.
TEST(SavePng, OversizedImagesFailBeforeTheirFile) {
    test::TempDir dir;
    const std::uint32_t huge = 0xFFFFFFFF;
    // 0xFFFFFFFF × 4 × 0xFFFFFFFF exceeds 2^64, so the refusal comes at entry 1, the first
    // non-empty one, and no file is left.
    EXPECT_EQ(description(save(dir / "huge", screenshots({false, true}), huge, huge)),
              R"("Failed to create ImageBuffer")");
    // With only empty entries no image size is worked out, so the same huge size succeeds.
    EXPECT_EQ(description(save(dir / "huge", screenshots({false, false}), huge, huge)), "success");
    EXPECT_TRUE(png_names(dir / "huge").empty());
}

TEST(SavePng, OverwritesALongerFileCompletely) {
    test::TempDir fresh, reused;
    // 100000 random bytes, far longer than the new PNG; equal contents show the file is truncated,
    // not written over in place.
    test::shell("head -c 100000 /dev/urandom > '" + (reused / "frame_0.png") + "'");
    const auto list = screenshots({true});
    ASSERT_EQ(description(save(fresh.path(), list)), "success");
    ASSERT_EQ(description(save(reused.path(), list)), "success");
    EXPECT_EQ(read_file(reused / "frame_0.png"), read_file(fresh / "frame_0.png"));
}

TEST(SavePng, ZeroWidthOrHeightIsRefusedAfterTheFileIsEmptied) {
    for (const test::ZeroSize& c : test::zero_sizes) {
        test::TempDir dir;
        test::shell("echo old content > '" + (dir / "frame_0.png") + "'");
        EXPECT_EQ(description(save(dir.path(), screenshots({true, true}), c.width, c.height)),
                  c.description);
        // Only frame_0.png remains, emptied: the refusal comes after the first file is opened for
        // writing, before anything is written to it and before frame_1.png is opened.
        EXPECT_EQ(png_names(dir.path()), std::vector<std::string>{"frame_0.png"});
        EXPECT_EQ(fs::file_size(dir / "frame_0.png"), 0u);
    }
}

TEST(SavePng, AFullDeviceFailsWithTheSystemMessage) {
    test::TempDir dir;
    // Every write to /dev/full fails with ENOSPC (errno 28), so the save stops at the first file
    // and never reaches the second.
    fs::create_symlink("/dev/full", dir / "frame_0.png");
    EXPECT_EQ(
        description(save(dir.path(), screenshots({true, true}))),
        R"x(IoError(Custom { kind: Other, error: "No space left on device (os error 28)" }))x");
    EXPECT_FALSE(fs::exists(dir / "frame_1.png"));
}

TEST(SavePng, EmptyOutputWritesIntoTheWorkingDirectory) {
    test::TempDir dir;
    const fs::path previous = fs::current_path();
    fs::current_path(dir.path());
    const auto list = screenshots({true});
    // An empty output means the working directory; the previous one is restored before any
    // assertion.
    const auto saved = save("", list);
    fs::current_path(previous);
    ASSERT_EQ(description(saved), "success");
    expect_frame(dir / "frame_0.png", list.entries[0], 0);
}

// The description of saving one frame into `output` as an unprivileged user.
std::optional<std::string> save_as_nobody(const std::string& output) {
    // Gives no value when run_unprivileged cannot run the save, which the test below turns into a
    // skip.
    return test::run_unprivileged([&] { return description(save(output, screenshots({true}))); });
}

TEST(SavePng, UnwritableDirectoryAsAnUnprivilegedUser) {
    test::TempDir dir;
    // 0755 lets the unprivileged user reach locked, whose 0555 then denies creating anything
    // inside it.
    fs::permissions(dir.path(), fs::perms(0755));
    fs::create_directory(dir / "locked");
    fs::permissions(dir / "locked", fs::perms(0555));
    const auto image = save_as_nobody(dir / "locked");
    if (!image) GTEST_SKIP() << "cannot run as an unprivileged user";
    // The first save fails creating the file, a permission error wrapped in IoError. The second
    // fails creating the sub directory, a plain Os error.
    EXPECT_EQ(*image,
              R"(IoError(Os { code: 13, kind: PermissionDenied, message: "Permission denied" }))");
    EXPECT_EQ(save_as_nobody(dir / "locked/sub"),
              R"(Os { code: 13, kind: PermissionDenied, message: "Permission denied" })");
    EXPECT_TRUE(png_names(dir / "locked").empty());
}

}  // namespace
}  // namespace morvel
