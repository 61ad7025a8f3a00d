// The report job: probe the input, then write info.json into the output
// directory that the screenshot job left behind.
#pragma once

#include <string>

#include "platform/error.hpp"

namespace morvel {

Status video_info(const std::string& video, const std::string& output);

}  // namespace morvel
