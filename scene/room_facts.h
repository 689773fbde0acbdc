#pragma once
// RoomFacts: what the game shell reads of a loaded "room" resource. The
// scene's Room implements it; the shell includes this header only (it never
// links the scene), and its least rooms implement it too.

#include <cstdint>

class RoomFacts {
 public:
  virtual ~RoomFacts() = default;
  virtual int32_t GetRoomNumber() const = 0;   // the first word of the room's data
  virtual int32_t GetDisplayKind() const = 0;  // 1 two-phase blend, 2 classic-only room
};
