// The digital effects of "classic/monster.sou": each effect is a record at a
// file offset (its length at offset + 27) that is read into one of the
// digital-effect resource slots 1-199. The file is read unscrambled, whatever
// data file is current.

#include <cstdint>

#include "classic/engine/engine_io.h"
#include "classic/engine/fatal_error.h"
#include "classic/engine/resource_memory.h"
#include "classic/engine/vrask_state.h"
#include "classic/sound/sound_format.h"
#include "classic/sound/sound_ops.h"
#include "classic/sound/sound_system.h"

namespace vrask {

namespace {

namespace sf = sound_format;

EngineSoundState& es() { return soundSystem().engine; }

// Reads length bytes at offset of the effects file; false when they are not all there.
bool readEffectBytes(uint32_t offset, uint8_t* out, uint32_t length) {
  IoState& io = vraskState().io;
  const int16_t mode = io.fileOpenMode;
  const uint8_t key = io.key;
  io.fileOpenMode = kIoFileRead;
  io.key = 0;
  io.error = false;
  const int handle = es().digitalSoundFile;
  engineSeek(handle, 0, 2);
  const uint32_t fileSize = engineTell(handle);
  const bool inside = offset <= fileSize && length <= fileSize - offset;
  if (inside) {
    engineSeek(handle, static_cast<int32_t>(offset), 0);
    readBlock(handle, out, length);
  }
  const bool ok = inside && !io.error;
  io.fileOpenMode = mode;
  io.key = key;
  io.error = false;
  return ok;
}

}  // namespace

void openDigitalSoundFile() {
  const int handle = engineOpen(sf::kDigitalSoundFileName, kIoFileRead);
  if (handle == -1) fatalError("Can't open '%s'", sf::kDigitalSoundFileName);
  es().digitalSoundFile = handle;
}

uint32_t digitalSoundFileSize() {
  if (es().digitalSoundFile < 0) return 0;
  IoState& io = vraskState().io;
  const int16_t mode = io.fileOpenMode;
  io.fileOpenMode = kIoFileRead;
  engineSeek(es().digitalSoundFile, 0, 2);
  const uint32_t size = engineTell(es().digitalSoundFile);
  io.fileOpenMode = mode;
  return size;
}

uint32_t digitalFxOffset(int slot) {
  if (slot < 1 || slot >= kDigitalFxSlots) return 0;
  return es().digitalFxOffsets[slot];
}

void loadDigitalSoundFx(uint32_t offset) {
  EngineSoundState& e = es();
  for (int slot = 1; slot < kDigitalFxSlots; ++slot) {
    if (e.digitalFxOffsets[slot] != offset) continue;
    if (isGlobLoaded(kResDigitalFx, slot)) {
      const uint8_t lock = IsGlobLocked(kResDigitalFx, slot) ? kGlobLocked : 0;
      setGlobFlags(kResDigitalFx, slot, static_cast<uint8_t>(lock | 1));
      return;
    }
    e.digitalFxOffsets[slot] = 0;
  }
  if (e.digitalSoundFile < 0 || offset > UINT32_MAX - sf::kEffectSamples) return;
  uint8_t lengthBytes[3];
  if (!readEffectBytes(offset + sf::kEffectLength, lengthBytes, 3)) return;  // past the file's end: skipped
  const uint32_t size = (lengthBytes[0] | (lengthBytes[1] << 8) | (lengthBytes[2] << 16)) + sf::kEffectSamples;
  if (size > kDigitalFxSizeLimit) return;
  int slot = 1;
  while (slot < kDigitalFxSlots && e.digitalFxOffsets[slot] != 0) ++slot;
  if (slot == kDigitalFxSlots) fatalError("Unable to load digital sound fx");
  uint8_t* bytes = allocGlob(kResDigitalFx, slot, static_cast<int32_t>(size));
  e.digitalFxOffsets[slot] = offset;
  if (!readEffectBytes(offset, bytes, size)) {
    // A record cut by the end of the file is not kept.
    freeGlob(kResDigitalFx, slot);
    e.digitalFxOffsets[slot] = 0;
  }
}

}  // namespace vrask
