/*
 * Keeps one heap-allocated SceneActor per actor number and drives it from two clocks. Sync runs
 * once per classic frame and hands each followed entry to SceneActor::Update, while AdvanceAll
 * serves the host frames in between. Both reach the motion rules through a short-lived
 * CostumeLimbAnimations, which is passed on only when the costume is ready, so its methods use the
 * pointer unchecked. The slots own their actors; the cache is only borrowed.
 */
#include "scene/scene_actor.h"

#include "scene/costume.h"
#include "scene/costume_format.h"
#include "scene/room_asset_cache.h"

uint32_t CostumeLimbAnimations::TrackFrameCount(int32_t code, uint32_t limb) const {
  const blob::Ref group = costume_->GetData().FindAnimGroup(code);
  if (group.IsNull()) return 0;
  const blob::Ref track = CostumeData::FindTrack(group, limb);
  return track.IsNull() ? 0 : track.Count(costume_format::kTrackFrames);
}

void CostumeLimbAnimations::SetLimbAnimation(uint32_t actor, uint32_t limb, int32_t code, uint32_t frame) {
  costume_->SetLimbAnimation(actor, limb, code, frame);
}

Costume* SceneActor::GetCostume() const { return static_cast<Costume*>(costume_.GetIfReady()); }

bool SceneActor::IsLimbPlaying(int limb) const {
  return limb >= 0 && limb < scene::kSceneActorLimbs && motion_.Limb(limb).playing != 0;
}

void SceneActor::Update(const vrask::ClassicActorEntry& entry, int32_t roomNumber) {
  // Asked before motion_.Update, which stores the entry as the held one; after that the costume
  // numbers would match and the new costume would not be fetched.
  if (motion_.CostumeChanges(entry)) {
    costume_ = cache_ != nullptr ? cache_->GetCostume(entry.costume) : qon::ResourceHandle();
  }
  // Read again on each call, so a costume that finishes loading later is picked up without another
  // fetch.
  Costume* costume = GetCostume();
  CostumeLimbAnimations animations(costume);
  motion_.Update(entry, costume != nullptr ? &animations : nullptr, roomNumber);
}

void SceneActor::Advance(uint32_t elapsedMs, uint32_t frameLengthMs) {
  Costume* costume = GetCostume();
  CostumeLimbAnimations animations(costume);
  motion_.Advance(elapsedMs, frameLengthMs, costume != nullptr ? &animations : nullptr);
}

// An actor missing for one frame loses its SceneActor, so on return it starts at its target
// instead of its old place. One listed twice shares a slot, and the later entry wins.
void SceneActorSlots::Sync(const vrask::ClassicFrameSnapshot& snapshot, int32_t roomNumber) {
  bool present[kSlots] = {};
  for (int i = 0; i < snapshot.ActorCount(); ++i) {
    const uint32_t actor = snapshot.Actor(i).actor;
    if (actor < static_cast<uint32_t>(kSlots)) present[actor] = true;
  }
  for (int n = 0; n < kSlots; ++n) {
    if (!present[n] && slots_[n] != nullptr) {
      delete slots_[n];
      slots_[n] = nullptr;
    }
  }
  for (int i = 0; i < snapshot.ActorCount(); ++i) {
    const vrask::ClassicActorEntry& entry = snapshot.Actor(i);
    if (entry.actor >= kSlots) continue;
    if (slots_[entry.actor] == nullptr) slots_[entry.actor] = new SceneActor(cache_);
    slots_[entry.actor]->Update(entry, roomNumber);
  }
}

void SceneActorSlots::AdvanceAll(uint32_t elapsedMs, uint32_t frameLengthMs) {
  for (SceneActor* actor : slots_) {
    if (actor != nullptr) actor->Advance(elapsedMs, frameLengthMs);
  }
}

SceneActor* SceneActorSlots::Get(int actor) { return actor >= 0 && actor < kSlots ? slots_[actor] : nullptr; }
const SceneActor* SceneActorSlots::Get(int actor) const {
  return actor >= 0 && actor < kSlots ? slots_[actor] : nullptr;
}

void SceneActorSlots::Clear() {
  for (SceneActor*& actor : slots_) {
    delete actor;
    actor = nullptr;
  }
}
