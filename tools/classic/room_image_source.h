#pragma once
// The "room-image" line of a classic source: a room's background picture
// ("RMIM" with "RMIH" and "IM00") from a picture file or a single colour, with
// up to three z-plane masks.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace classic_builder {

// fields are the line's key=value pairs after the room number: file=<P5
// picture> or fill=<colour>, and zplane=<P5 mask> up to three times. Picture
// files are relative to baseFolder and must be roomWidth x roomHeight. Returns
// the RMIM chunk's contents; false with a message otherwise.
bool BuildRoomImageChunk(const std::vector<std::pair<std::string, std::string>>& fields, const std::string& baseFolder,
                         int roomWidth, int roomHeight, std::vector<uint8_t>* rmimContents, std::string* error);

}  // namespace classic_builder
