/*
 * Probes the input, then writes the report; a probing error returns before info.json is touched.
 */
#include "video_info/video_info.hpp"

#include "video_info/extractor.hpp"
#include "video_info/write_info.hpp"

namespace morvel {

Status video_info(const std::string& video, const std::string& output) {
    const Result<VideoInfo> info = extract_video_info(video);
    if (!info) return fail(info.error());
    return write_info_to_json(*info, output);
}

}  // namespace morvel
