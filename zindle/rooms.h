#pragma once
// Entering a room: the exit and entry code, the actors that leave and enter,
// the room's header, objects and column decoders, the resources it preloads,
// room ages, the alias table and the autosave that every room change asks for.

#include <cstdint>

namespace zindle {

void ZindleEnterRoom(int room);
void ZindleSetRoom(int room);
void ZindleParseRoomHeader();   // fatal error 14 for a header that does not fit its block
void ZindleIndexStrips();       // decoder state at the first pixel column of every room column
void ZindlePreloadRoomResources();
uint32_t ZindleRoomBlock();     // heap offset of the loaded room, 0 when none
// The room's bytes from offset for count bytes, or fatal error 14 naming what.
const uint8_t* ZindleRoomBytes(uint32_t offset, uint32_t count, const char* what);

}  // namespace zindle
