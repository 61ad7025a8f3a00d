// The screenshot job: N evenly spaced frames of the video as frame_<i>.png.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/error.hpp"

namespace morvel {

// Opens `video`, grabs one frame at each of `count` evenly spaced times and
// writes them into `output`. A video without a positive duration, or a count
// of 0, writes nothing and does not create `output`.
Status generate_previews(const std::string& video, const std::string& output, std::uint64_t count);

// The capture times ((i + 1) / (count + 1)) × duration for i < count; never 0
// or the duration itself. Fails when the list cannot be reserved.
Result<std::vector<double>> capture_times(std::uint64_t count, double duration);

}  // namespace morvel
