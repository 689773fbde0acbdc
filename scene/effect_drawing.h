#pragma once
// What the room's drawing effect handlers share: the room of the current
// handle, checks of node payloads built straight from views, the room's
// picture-to-room placement, and flushes in the room renderer's coordinate
// space.
//
// Coordinate space: the room renderer draws in classic room units (320 per
// classic screen); the remastered frames and pictures are in picture pixels
// and reach room units through the room's toClassic transform, as the
// background does.

#include <cstdint>

#include "twodee/compound_surface.h"

namespace qon {
class ResourceHandle;
}
namespace TwoDee {
class SpriteBuffer;
}
class Room;
class SceneHost;
struct RoomNodeView;

namespace effect_drawing {

// A node view holding at least `size` payload bytes. A shorter one is logged
// with the handler's name and must be skipped: nothing past its end is read.
bool HoldsPayload(const RoomNodeView& node, uint32_t size, const char* handler);

// The room's picture pixels -> room units transform, as a compound surface placement.
TwoDee::Placement PicturePlacement(const Room& room);

// Flushes with the default sprite effect and the room renderer's projection
// (when the host has a room renderer; else the current one), leaving the
// render state and the projection as they were.
void FlushInRoom(SceneHost* host, TwoDee::SpriteBuffer* buffer);
// The same with the given effect.
void FlushInRoom(SceneHost* host, TwoDee::SpriteBuffer* buffer, const qon::ResourceHandle& effect);

}  // namespace effect_drawing
