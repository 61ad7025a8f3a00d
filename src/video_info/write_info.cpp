/*
 * Renders the report, then writes it to a path built from the output text.
 */
#include "video_info/write_info.hpp"

#include "platform/write_file.hpp"

namespace morvel {

std::string report_path(const std::string& output) {
    if (output.empty()) return "info.json";
    // "out/" and "out" both give out/info.json.
    if (output.back() == '/') return output + "info.json";
    return output + "/info.json";
}

Status write_info_to_json(const VideoInfo& info, const std::string& output) {
    const std::string text = report_text(info);
    return write_file(report_path(output), text);
}

}  // namespace morvel
