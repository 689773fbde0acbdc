#pragma once
// The "room-image" line of a classic source: a room's background picture
// ("RMIM" with "RMIH" and "IM00") from a picture file, a composed picture
// reduced to the room's palette or a single colour, with up to three z-plane
// masks.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace classic_builder {

// fields are the line's key=value pairs after the room number: file=<P5
// picture>, picture=<composed source> (with colours=<entries>, by default
// all) or fill=<colour>, and zplane=<P5 mask> up to three times. Picture files
// are relative to baseFolder and must be roomWidth x roomHeight. palette is
// the room's palette 0 (RGB triplets), which a composed picture is reduced
// to; null when the room has none. Returns the RMIM chunk's contents; false
// with a message otherwise.
bool BuildRoomImageChunk(const std::vector<std::pair<std::string, std::string>>& fields, const std::string& baseFolder,
                         int roomWidth, int roomHeight, const std::vector<uint8_t>* palette,
                         std::vector<uint8_t>* rmimContents, std::string* error);

}  // namespace classic_builder
