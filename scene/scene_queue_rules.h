#pragma once
// The small rules of the room renderer's queue phase that depend only on the
// frame snapshot: the held frame between rooms 94 and 59, the layer colour of
// room 88, the fading alpha of object 254 and where an object picture lies.

#include <cstdint>

#include "classic/host/classic_frame_snapshot.h"
#include "runtime/colour.h"
#include "runtime/vector2.h"
#include "twodee/rect.h"

namespace scene {

// The room of the last prepared frame, shared by every scene. Coming from
// room 94 into 59 before actor 2 is built, the frame is held (true: prepare
// nothing, the buffers keep the last picture); otherwise the room is stored.
bool HoldsLastFrame(int32_t* lastPreparedRoom, int32_t room, bool actor2Built);

// White; in room 88 the engine's uniform intensity / 255 on every channel.
qon::Colour LayerColour(const vrask::ClassicFrameSnapshot& snapshot);

// White; object 254 fades with palette entries 160-187: the sum of their
// three ratios / 87 (so all ratios at 1.0 give 84/87).
qon::Colour ObjectColour(const vrask::ClassicFrameSnapshot& snapshot, int32_t object);

// An object picture in room units: its top-left corner is the entry's place
// plus the picture's offset rounded to whole units, times the room's scale
// (the room's offset is not applied); its size times the scale.
TwoDee::Rect ObjectBounds(int32_t entryX, int32_t entryY, qon::Vector2 imagePosition, qon::Vector2 imageSize,
                          qon::Vector2 roomScale);

}  // namespace scene
