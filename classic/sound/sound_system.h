#pragma once
// The whole classic sound system's state in one record, reached through one
// pointer: the manager, both drivers, the sequencers, the General-MIDI port and
// the engine side. resetSoundSystem puts every field back to its initial value
// (tests run many engines in one process); it must not run while the sound
// timer runs.

#include "classic/sound/digital_driver.h"
#include "classic/sound/engine_sound_state.h"
#include "classic/sound/gm_port.h"
#include "classic/sound/music_driver.h"
#include "classic/sound/sound_manager.h"
#include "classic/sound/track_sequencer.h"

namespace vrask {

struct SoundSystemState {
  SoundManagerState manager;
  DigitalDriverState digital;
  MusicDriverState music;
  SequencerState sequencer;
  GmPortState port;
  EngineSoundState engine;
};

extern SoundSystemState* g_soundSystem;
inline SoundSystemState& soundSystem() { return *g_soundSystem; }
void resetSoundSystem();

}  // namespace vrask
