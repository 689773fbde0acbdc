#pragma once
// How the room renderer moves one classic actor between classic frames: the
// limb animations that follow the snapshot's actor entry, the smooth advance
// in 1/240 of a classic frame, the drawn position and scale, the depth order
// of the actors and the tint of their limbs. The costume is reached only
// through LimbAnimations, so the rules can be checked without loaded art.
//
// Snapshot limb fields: visible is the limb's active flag, frame its
// animation code (animation number x 4 + direction), position and length the
// classic frame position and count. Walk codes are 8-11, stand codes 12-15.

#include <cstdint>

#include "classic/host/classic_frame_snapshot.h"
#include "runtime/colour.h"
#include "runtime/vector2.h"

namespace scene {

inline constexpr int kSceneActorLimbs = 16;
inline constexpr int kSceneActorSlots = 13;
inline constexpr uint32_t kSubSteps = 240;          // sub-steps of one classic frame
inline constexpr uint32_t kNoAnimation = 0xFFFF;    // limb code after a costume change

// What an actor asks of its costume.
class LimbAnimations {
 public:
  virtual ~LimbAnimations() = default;
  virtual uint32_t TrackFrameCount(int32_t code, uint32_t limb) const = 0;  // 0: no track, or no frames
  virtual void SetLimbAnimation(uint32_t actor, uint32_t limb, int32_t code, uint32_t frame) = 0;
};

struct SceneLimbState {
  uint8_t playing = 0;
  uint8_t drivesMotion = 0;  // only the lowest playing limb with frames moves the actor
  uint32_t code = 0;
  uint32_t time = 0;         // in 1/240 of a classic frame
  uint32_t frame = 0;        // high-resolution frame position
  uint32_t frameCount = 0;
  float offsetX = 0.0f;      // room units
  float offsetY = 0.0f;
};

// -1, or the held limb-0 walk code (direction 0 or 1) that a new stand code of
// the same direction keeps playing.
int32_t FindHeldWalkAnimation(const vrask::ClassicActorEntry& held, const vrask::ClassicActorEntry& entry);
// The new entry continues the held one's motion (the actor is eased from its
// old place rather than put at the new one).
bool IsSameActorMotion(const vrask::ClassicActorEntry& held, const vrask::ClassicActorEntry& entry);

class SceneActorMotion {
 public:
  // The owner fetches the new costume first when this is true.
  bool CostumeChanges(const vrask::ClassicActorEntry& entry) const { return entry.costume != held_.costume; }
  // Once per classic frame. `costume` null: not loaded yet (limbs stay as
  // they are). `roomNumber` is the Game's current room.
  void Update(const vrask::ClassicActorEntry& entry, const LimbAnimations* costume, int32_t roomNumber);
  // Once per host frame: `elapsedMs` since the classic frame began.
  void Advance(uint32_t elapsedMs, uint32_t frameLengthMs, LimbAnimations* costume);

  const SceneLimbState& Limb(int i) const { return limbs_[i]; }
  const vrask::ClassicActorEntry& Held() const { return held_; }
  uint32_t SubStep() const { return subStep_; }
  qon::Vector2 Position() const { return position_; }
  qon::Vector2 Scale() const { return scale_; }
  qon::Vector2 TargetPosition() const { return targetPosition_; }
  qon::Vector2 TargetScale() const { return targetScale_; }

 private:
  SceneLimbState limbs_[kSceneActorLimbs];
  uint32_t subStep_ = 0;
  vrask::ClassicActorEntry held_;  // actor 0 until the first update
  qon::Vector2 position_, scale_, startPosition_, startScale_, targetPosition_, targetScale_;
};

// order[0..n) = actor entry indices ascending by depth bias + y + elevation,
// by an exchange pass whose order for equal keys is part of the look. n is
// at most 13; larger lists are cut.
int SortActorsByDepth(const vrask::ClassicFrameSnapshot& snapshot, int order[kSceneActorSlots]);
void SortActorKeys(const int32_t* keys, int n, int* order);

// During a white flash (palette entries 0x10-0xBF all at the maximum) only
// costumes 47, 48 and 49 are drawn.
bool IsActorDrawnInFlash(bool whiteFlash, uint32_t costume);
// The colour of an actor's limbs for this frame.
qon::Colour ComputeActorTint(const vrask::ClassicFrameSnapshot& snapshot, uint32_t actor, uint32_t costume);

}  // namespace scene
