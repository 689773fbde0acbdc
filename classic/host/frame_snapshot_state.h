#pragma once
// The frame snapshot's process-wide state beside the two records: the double
// buffer, the talk-text accumulators, the hold and created bytes, the verb
// cells and the fill counters. Only the snapshot's own files include this.

#include <cstdint>
#include <memory>

#include "classic/host/classic_frame_snapshot.h"
#include "runtime/array.h"

namespace vrask {

// The palette step's last inputs and what it made of them: most fills find
// the palette and the room's own colours unchanged and take the results over.
struct PaletteStepMemo {
  bool valid = false;
  uint8_t now[768] = {};     // 6-bit components of the current palette
  uint8_t stored[768] = {};  // the room's own colours in 6 bits, zeros past its count
  float ratios[256][3] = {};
  float rangeRatioC0 = 1.0f;
  float rangeRatioD0 = 1.0f;
  uint8_t allBlack = 0;
  uint8_t midBlack = 0;
  uint8_t midMax = 0;
};

struct FrameSnapshotGlobals {
  std::unique_ptr<ClassicFrameSnapshot> snapshots[2];
  uint32_t index = 0;                               // Filling is snapshots[index]
  qon::Array<ClassicTalkText> talkAccumulator;      // reserved for 10
  qon::Array<ClassicTalkText> positionedAccumulator;  // never past 20
  bool talkAdded = false;
  bool hold = false;
  bool created = false;
  int16_t verbCells[kVerbCellIds] = {};
  uint32_t fillCounter = 0;
  int framesSinceBlack = 0;                         // fills since the screen was last all black
  bool filling = false;                             // a fill is under way (the dialog scan runs scripts)
  PaletteStepMemo paletteMemo;                      // only for fills in a room with its own palette
};

FrameSnapshotGlobals& frameSnapshotGlobals();
void fillSnapshotVerbCells();   // from the classic localisation when loaded, else the fixed grid
// A dialog shows: the last live text verb that is on, has an id, is not
// centred and has a bottom edge above 0 starts at x 50 or less.
bool dialogShowing();

}  // namespace vrask
