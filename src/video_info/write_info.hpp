// Writing the report: the whole text is rendered before info.json is
// opened, so an earlier report is cut only once the new text exists.
#pragma once

#include <string>

#include "platform/error.hpp"
#include "video_info/models.hpp"

namespace morvel {

// Writes the report text of `info` to `output`/info.json. The directory is
// neither created nor checked; operating-system errors come back unchanged.
Status write_info_to_json(const VideoInfo& info, const std::string& output);

// The report's path: "info.json" for an empty output text, otherwise the
// output text with "info.json" joined on after a "/" (added when missing).
std::string report_path(const std::string& output);

}  // namespace morvel
