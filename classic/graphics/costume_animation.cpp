/*
 * Turns costume animation entries into a run of command indices per limb and advances those runs.
 * StartAnim picks the entry as frame * 4 + facing and has decodeAnim fill the limb fields of the
 * actor record; stepLimb later moves limbCurrent along the run, counting marks and queueing sounds
 * on the way. changeFacing uses the entry kept in limbAnim to decode a limb again for a new
 * direction. Functions that need the costume fetch their own view, because one is valid only until
 * something allocates.
 */
#include "classic/graphics/costume_animation.h"

#include "classic/engine/fatal_error.h"
#include "classic/engine/vrask_state.h"
#include "classic/graphics/actor_ops.h"
#include "classic/graphics/costume.h"
#include "classic/sound/sound_ops.h"

namespace vrask {

namespace {

constexpr uint16_t kPlayOnce = 0x8000;
constexpr uint16_t kIndexMask = 0x7FFF;

// Limb 0 is bit 15 here, as in the costume's limb mask, while hiddenLimbs keeps limb 0 in bit 0.
uint16_t limbBit(int limb) { return static_cast<uint16_t>(0x8000u >> limb); }

int substituteFrame(const ActorRecord& a, int frame) {
  switch (frame) {
    case 56: return a.initFrame;
    case 57: return a.walkFrame;
    case 58: return a.standFrame;
    case 59: return a.talkStartFrame;
    case 60: return a.talkStopFrame;
    default: return frame;
  }
}

bool isSoundCommand(uint8_t command) { return command >= kCostumeFirstSound && command <= kCostumeLastSound; }

}  // namespace

void StartAnim(int actor, int frame, int facing) {
  if (actor < 1 || actor >= kActorTableSize) fatalError("StartAnim Illegal Actor %d", actor);
  ActorRecord& a = actorRecord(actor);
  frame = substituteFrame(a, frame);
  facing &= 3;
  if (a.room == vraskState().currentRoom && a.costume != 0) {
    a.animCounter = 0;
    a.markCounter = 0;
    a.needRedraw = true;
    CostumeData::of(actor, a.costume);  // the format check
    // decodeAnim touches only the limbs an entry names, so the others must be switched off first.
    if (frame == a.initFrame) clearLimbs(actor);
    if (frame != kTurnFrame) {
      decodeAnim(actor, frame * 4 + facing, kAllLimbs);
      a.currentAnim = frame;
    }
    // Turns limbs that the new entry did not name. It has to run before a.facing is overwritten,
    // or the comparison would find no change.
    if (facing != a.facing) changeFacing(actor, facing);
  }
  a.facing = facing;
  a.needBgReset = true;
}

void clearLimbs(int actor) {
  ActorRecord& a = actorRecord(actor);
  a.hiddenLimbs = 0;
  for (int limb = 0; limb < kLimbCount; ++limb) {
    a.limbCurrent[limb] = a.limbStart[limb] = a.limbEnd[limb] = a.limbAnim[limb] = kLimbOff;
  }
}

void changeFacing(int actor, int facing) {
  ActorRecord& a = actorRecord(actor);
  for (int limb = 0; limb < kLimbCount; ++limb) {
    const uint16_t entry = a.limbAnim[limb];
    if (entry == kLimbOff || (entry & 3) == (facing & 3)) continue;
    // Entry 9 is frame 2 with facing 1; turned to facing 3 it becomes 8 | 3 = 11.
    decodeAnim(actor, (entry & 0xFC) | (facing & 3), limbBit(limb));
  }
}

void decodeAnim(int actor, int entry, uint16_t limbSelect) {
  ActorRecord& a = actorRecord(actor);
  const CostumeData costume = CostumeData::of(actor, a.costume);
  if (entry < 0 || entry > costume.highestAnim()) return;
  uint32_t at = costume.animOffset(entry);
  if (at == 0) return;
  const uint16_t mask = costume.wordAt(at);
  at += 2;
  for (int limb = 0; limb < kLimbCount; ++limb) {
    const uint16_t bit = limbBit(limb);
    if (!(mask & bit)) continue;
    const uint16_t start = costume.wordAt(at);
    at += 2;
    if (start == kLimbOff) {
      if (limbSelect & bit) {
        a.limbCurrent[limb] = kLimbOff;
        a.limbStart[limb] = 0;
        a.limbAnim[limb] = static_cast<uint16_t>(entry);
      }
      continue;
    }
    const uint8_t run = costume.byteAt(at);
    at += 1;
    // The start and run of an unselected limb are read before it is skipped, which keeps the
    // offset on the next limb's data.
    if (!(limbSelect & bit)) continue;
    const uint8_t command = costume.command(start);
    if (command == kCostumeShow) {
      a.hiddenLimbs &= static_cast<uint16_t>(~(1u << limb));
    } else if (command == kCostumeHide) {
      a.hiddenLimbs |= static_cast<uint16_t>(1u << limb);
    } else {
      // The play-once bit rides on the current index only; start and end stay
      // plain indices.
      a.limbStart[limb] = start;
      // With start 10 and run byte 0x83 the limb gets current 0x800A and end 13.
      a.limbCurrent[limb] = static_cast<uint16_t>(start | ((run & 0x80) ? kPlayOnce : 0));
      a.limbEnd[limb] = static_cast<uint16_t>(start + (run & 0x7F));
      a.limbAnim[limb] = static_cast<uint16_t>(entry);
    }
  }
}

bool stepLimb(int actor, int limb) {
  ActorRecord& a = actorRecord(actor);
  const uint16_t current = a.limbCurrent[limb];
  if (current == kLimbOff) return false;
  const bool once = (current & kPlayOnce) != 0;
  const uint32_t start = a.limbStart[limb] & kIndexMask;
  const uint32_t end = a.limbEnd[limb];
  uint32_t i = current & kIndexMask;
  const int oldImage = CostumeData::of(actor, a.costume).command(i) & 0x7F;
  // Marks and sounds are stepped over; a run made only of them would turn
  // forever, so the search ends after one pass over the run.
  const uint32_t span = (end > start ? end - start : start - end) + 1;
  for (uint32_t tries = 0; tries < span; ++tries) {
    const uint32_t before = i;
    if (once) {
      // A play-once run stays on its end index, while a looping one goes back to start.
      if (i < end) ++i; else if (i > end) --i;
    } else {
      i = i < end ? i + 1 : start;
    }
    const uint8_t command = CostumeData::of(actor, a.costume).command(i);
    if (command == kCostumeMark) {
      ++a.markCounter;
    } else if (isSoundCommand(command)) {
      // Command 120 uses sound slot 0 and command 113 uses slot 7.
      const int sound = a.sounds[kCostumeLastSound - command];
      // The sound starts (and loads) at the end of the frame.
      if (sound != 0) queueSoundStart(sound);
    } else {
      break;
    }
    // A mark on a one-entry run, or at the end of a play-once run, is counted once per call and
    // not once per try.
    if (start == end || (once && i == before)) break;
  }
  a.limbCurrent[limb] = static_cast<uint16_t>((current & kPlayOnce) | (i & kIndexMask));
  const int newImage = CostumeData::of(actor, a.costume).command(i) & 0x7F;
  return newImage != oldImage;
}

// The buffer needs room for colours() entries, up to 32. An actor palette entry of 255 falls back
// to the costume's own colour.
int setupCostumePalette(int actor, uint8_t* out) {
  const ActorRecord& a = actorRecord(actor);
  const CostumeData costume = CostumeData::of(actor, a.costume);
  for (int i = 0; i < costume.colours(); ++i) {
    out[i] = a.actorPalette[i] != 255 ? a.actorPalette[i] : costume.paletteEntry(i);
  }
  return costume.colours();
}

}  // namespace vrask
