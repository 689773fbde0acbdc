/*
 * Works out how an actor looks between classic frames, and in what order and colour actors are
 * drawn. Update compares the new entry with the held one, picks the start and target placement,
 * restarts or continues each limb and then stores the entry. Advance reads that held entry to turn
 * elapsed time into a sub-step and a frame for each playing limb, so each classic frame's Update
 * has to come before its Advance calls. The sorting, flash and tint functions keep no state.
 */
#include "scene/scene_actor_motion.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace scene {

namespace {

// Going through uint16_t keeps a negative frame from passing as a small code: -1 becomes 65535,
// which is neither walk nor stand.
uint32_t LimbCode(const vrask::ClassicLimb& limb) { return static_cast<uint16_t>(limb.frame); }

bool IsWalkCode(uint32_t code) { return code / 4 == 2; }
bool IsStandCode(uint32_t code) { return code / 4 == 3; }

}  // namespace

int32_t FindHeldWalkAnimation(const vrask::ClassicActorEntry& held, const vrask::ClassicActorEntry& entry) {
  if (!held.limbs[0].visible || !entry.limbs[0].visible) return -1;
  const uint32_t a = LimbCode(held.limbs[0]);
  const uint32_t b = LimbCode(entry.limbs[0]);
  if (IsWalkCode(a) && IsStandCode(b) && a % 4 <= 1 && a % 4 == b % 4) return static_cast<int32_t>(a);
  return -1;
}

bool IsSameActorMotion(const vrask::ClassicActorEntry& held, const vrask::ClassicActorEntry& entry) {
  if (std::abs(held.x - entry.x) > 30 || std::abs(held.y - entry.y) > 30) return false;
  if (held.costume != entry.costume) return false;
  const uint32_t a = LimbCode(held.limbs[0]);
  const uint32_t b = LimbCode(entry.limbs[0]);
  // This works one way only: stand to walk continues here, while walk to stand continues only
  // through FindHeldWalkAnimation.
  return a == b || (IsStandCode(a) && IsWalkCode(b));
}

void SceneActorMotion::Update(const vrask::ClassicActorEntry& entry, const LimbAnimations* costume,
                              int32_t roomNumber) {
  subStep_ = 0;
  // Needs the previous entry, so it has to run before held_ is overwritten further down.
  const int32_t heldWalk = FindHeldWalkAnimation(held_, entry);

  targetPosition_ = qon::Vector2(entry.x, entry.y);
  const bool mirrored = entry.facingFlag != 0 || (heldWalk != -1 && heldWalk % 4 == 0);
  targetScale_ = qon::Vector2(mirrored ? -entry.scaleX : entry.scaleX, entry.scaleY);

  if (held_.actor != 0 && (IsSameActorMotion(held_, entry) || heldWalk != -1)) {
    startPosition_ = qon::Vector2(held_.x, held_.y);
    // Takes the old size with the new sign, so a turn shows at once: held 0.5 with target -0.5
    // starts at -0.5.
    startScale_ = qon::Vector2(std::copysign(std::fabs(held_.scaleX), targetScale_.x),
                               std::copysign(std::fabs(held_.scaleY), targetScale_.y));
  } else {
    startPosition_ = targetPosition_;
    startScale_ = targetScale_;
  }
  position_ = startPosition_;
  scale_ = startScale_;

  // Runs even while the costume is null. Clearing playing forces the restart branch later, so a
  // limb with an unchanged code cannot carry on with the old costume's frameCount.
  if (CostumeChanges(entry)) {
    for (SceneLimbState& s : limbs_) {
      s.playing = 0;
      s.code = kNoAnimation;
    }
  }

  if (costume != nullptr) {
    bool motionTaken = false;
    for (uint32_t i = 0; i < kSceneActorLimbs; ++i) {
      const vrask::ClassicLimb& e = entry.limbs[i];
      SceneLimbState& s = limbs_[i];
      uint32_t code = LimbCode(e);
      if (s.playing && heldWalk != -1 && costume->TrackFrameCount(heldWalk, i) > 0) {
        code = static_cast<uint32_t>(heldWalk);
      }
      if (code == s.code && s.playing && e.visible) {
        s.time = s.time - s.time % kSubSteps + kSubSteps;  // carry on from the next classic frame's start
      } else {
        s.playing = 0;
        s.code = code;
        s.time = 0;
        s.frame = 0;
        s.frameCount = 0;
        const uint32_t frames = e.visible ? costume->TrackFrameCount(static_cast<int32_t>(code), i) : 0;
        if (frames > 0) {
          s.playing = 1;
          s.frameCount = frames;
        }
      }
      s.drivesMotion = (!motionTaken && s.playing && s.frameCount > 0) ? 1 : 0;
      motionTaken = motionTaken || s.drivesMotion;
    }
  }

  held_ = entry;

  // Room 4: costume 302's limbs 1 and 2 are not shown while limb 1 plays code 6.
  if (roomNumber == 4 && held_.costume == 302 && LimbCode(held_.limbs[1]) == 6) {
    // Only the held copy is edited and its code stays 6. If the same entry comes again, the loop
    // above restarts both limbs and this stops them again.
    held_.limbs[1].visible = 0;
    held_.limbs[2].visible = 0;
    limbs_[1].playing = 0;
    limbs_[2].playing = 0;
  }
}

void SceneActorMotion::Advance(uint32_t elapsedMs, uint32_t frameLengthMs, LimbAnimations* costume) {
  // The product is taken in 64 bits so a long elapsed time cannot wrap; 50 ms of 100 gives 120.
  // The clamp's lower bound keeps a smaller elapsed time from moving the animation back, and the
  // upper one stops it at 239 until the next Update.
  const uint64_t p = static_cast<uint64_t>(elapsedMs) * kSubSteps / std::max<uint32_t>(frameLengthMs, 1);
  const uint32_t next = static_cast<uint32_t>(std::clamp<uint64_t>(p, subStep_, kSubSteps - 1));
  for (SceneLimbState& s : limbs_) s.time += next - subStep_;
  subStep_ = next;
  if (costume == nullptr) return;
  for (uint32_t i = 0; i < kSceneActorLimbs; ++i) {
    SceneLimbState& s = limbs_[i];
    if (!s.playing) continue;
    const vrask::ClassicLimb& e = held_.limbs[i];
    // The classic animation's progress (position plus the sub-step, out of
    // length frames) mapped onto the high-resolution frame count.
    const uint64_t a = static_cast<uint16_t>(e.position);
    const uint64_t b = static_cast<uint16_t>(e.length);
    // Position 1 of 4 at sub-step 120 with 8 frames gives (240 + 120) * 8 / 960 = 3. The divisor
    // is at least 240, which covers a length of 0. A position beyond the length gives a frame
    // beyond frameCount.
    s.frame = static_cast<uint32_t>(((a * kSubSteps + subStep_) * s.frameCount) / std::max<uint64_t>(b * kSubSteps, kSubSteps));
    costume->SetLimbAnimation(held_.actor, i, static_cast<int32_t>(s.code), s.frame);
    if (s.drivesMotion) {
      // The start placement lasts only until the first Advance in which the driving limb plays
      // with a loaded costume.
      position_ = targetPosition_;
      scale_ = targetScale_;
    }
    s.offsetX = e.x;
    s.offsetY = e.y;
  }
}

void SortActorKeys(const int32_t* keys, int n, int* order) {
  for (int i = 0; i < n; ++i) order[i] = i;
  // Both loops cover the full range, which decides how ties fall: for keys 5, 5, 1 the only swap
  // comes at j = 2, k = 0 and leaves the order 2, 1, 0.
  for (int j = 0; j < n; ++j) {
    for (int k = 0; k < n; ++k) {
      if (keys[order[j]] < keys[order[k]]) std::swap(order[j], order[k]);
    }
  }
}

int SortActorsByDepth(const vrask::ClassicFrameSnapshot& snapshot, int order[kSceneActorSlots]) {
  const int n = std::min(snapshot.ActorCount(), kSceneActorSlots);
  int32_t keys[kSceneActorSlots];
  for (int i = 0; i < n; ++i) {
    const vrask::ClassicActorEntry& a = snapshot.Actor(i);
    keys[i] = a.depthOffset + a.y + a.elevation;
  }
  SortActorKeys(keys, n, order);
  return n;
}

bool IsActorDrawnInFlash(bool whiteFlash, uint32_t costume) {
  return !whiteFlash || (costume >= 47 && costume <= 49);
}

qon::Colour ComputeActorTint(const vrask::ClassicFrameSnapshot& snapshot, uint32_t actor, uint32_t costume) {
  const bool hero = actor >= 1 && actor <= 3 && costume != 218 && costume != 224 && costume != 226 && costume != 294;
  const float b = hero ? snapshot.rangeRatioC0 : snapshot.rangeRatioD0;
  qon::Colour c(b, b, b, 1.0f);
  float r = 1.0f, g = 1.0f, third = 1.0f;
  switch (snapshot.presentationRoom) {
    case 84:
    case 85:
      if (costume >= 302 && costume <= 304) c = qon::Colour(0.0f, 0.0f, 0.0f, 1.0f);
      break;
    case 73:
      if (actor == 6 || actor == 7) {
        // Only the third ratio is used, and it scales all three channels of the range brightness
        // already in c.
        snapshot.PaletteRatio(actor == 6 ? 130 : 217, &r, &g, &third);
        c = qon::Colour(c.r * third, c.g * third, c.b * third, 1.0f);
      }
      break;
    case 52:
      if (actor == 7) c = qon::Colour(0.0f, c.g * 1.3f, c.b * 1.375f, 1.0f);
      break;
    case 88:
      if (actor == 10) {
        const float i = static_cast<float>(snapshot.UniformIntensity()) / 255.0f;
        c = qon::Colour(i, i, i, 1.0f);
      }
      break;
    default:
      break;
  }
  return c;
}

}  // namespace scene
