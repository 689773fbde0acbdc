#pragma once
// The classic engine's 256-entry palette (6-bit components), room palettes,
// the 16 colour cycles, palette fades, intensities, the nearest-colour remap
// table, and the upload of the changed entries to the host once per pass.
//
// Every change marks a dirty range; uploadPalette sends only that range. The
// fade's two buffers are temporary resources (type 12, numbers 4 and 5) in the
// engine heap: they are reached through their table entries on every use,
// since any allocation may move them.

#include <array>
#include <cstdint>

#include "classic/graphics/palette_format.h"

namespace vrask {

inline constexpr int kPaletteEntries = 256;
inline constexpr int kPaletteNoDirtyFirst = 1000;
inline constexpr int kFadeCurrentTemp = 4;    // 768 x u16, components as 8.8 fixed point
inline constexpr int kFadeIncrementTemp = 5;  // 768 x i16, added once per pass
inline constexpr int kFadeBufferBytes = 1536;
inline constexpr int kCycleFreezeCounters = 6;

struct ColorCycle {
  uint16_t cycleCounter = 0;
  uint16_t cycleStep = 0;     // 0: the slot is inactive
  uint16_t cycleFlags = 0;    // format::kCycleBackwards rotates downwards
  uint8_t cycleStart = 0;
  uint8_t cycleEnd = 0;
};

constexpr std::array<uint8_t, kPaletteEntries> identityRemap() {
  std::array<uint8_t, kPaletteEntries> table{};
  for (int i = 0; i < kPaletteEntries; ++i) table[i] = static_cast<uint8_t>(i);
  return table;
}

struct PaletteState {
  uint8_t currentPalette[kPaletteEntries * 3] = {};       // r, g, b per entry, each 0-63
  uint8_t paletteUploadBuffer[kPaletteEntries * 3] = {};  // 8-bit components for the host
  int paletteDirtyFirst = kPaletteNoDirtyFirst;
  int paletteDirtyLast = -1;                              // -1: nothing to upload
  int currentPaletteNumber = 0;
  ColorCycle cycles[format::kCycleSlots + 1];             // slots 1-16; 0 is unused
  int cycleFreeze[kCycleFreezeCounters] = {};             // grown by freezeScripts, shrunk by unfreezeScripts
  int fadeStart = 0;
  int fadeEnd = 0;                                        // exclusive
  int fadeStepsLeft = 0;
  std::array<uint8_t, kPaletteEntries> remapTable = identityRemap();
};

PaletteState& paletteState();
uint8_t* paletteRemapTable();                 // the 256-byte remap table (saved with the game)

void markPaletteDirty(int first, int last);   // widens the dirty range to cover first..last
void uploadPalette();                         // once per pass: the dirty range to the host, then none is dirty
void setPalette(int n);                       // room palette n; fatal when the room has none such
void markWholePaletteDirty();                 // after a restore
// The current room's own palette (the one setPalette last chose) as stored in
// the room: 8-bit triplets; false when the room has none.
bool currentRoomPalette(const uint8_t** rgb, int* colours);
void setPalColor(int i, int r, int g, int b); // 8-bit inputs; an entry outside 0-255 is ignored
void copyPalColor(int from, int to);          // entries outside 0-255 are ignored
// Entries start..end of the current room palette scaled per channel (255 copies the channel).
void setPaletteIntensity(int start, int end, int red, int green, int blue);
// Remap of every room-palette entry, scaled per channel, to its nearest entry in start..end.
void buildRemapTable(int start, int end, int red, int green, int blue);

void initCycles(const uint8_t* cycl);         // the room's "CYCL" chunk (header included) or null
void cycleColors();                           // once per pass
void stopCycle(int n);                        // 0 stops all; fatal outside 0-16
void setCycleStep(int n, int step);           // slot n's step; 0 stops it; slots outside 1-16 are ignored

// Fades entries start..end-1 towards room palette n over steps passes.
void startPaletteFade(int n, int start, int end, int steps);
void paletteFadeStep();                       // once per pass while steps are left; frees the buffers after the last
void stopPaletteFade();                       // the buffers stay until purged

}  // namespace vrask
