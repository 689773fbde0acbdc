#pragma once
// ProgramWiring: what the program hands the Game, made in one place so that
// the executable and its window tests run the same game: the in-game
// overlay's task factory, the real input controller and the one audio client
// (the shell's seam, the classic engine's services and the room the
// room-specific effects follow), the texts of the chosen language, the save
// manager over the platform services block, the trackers, the effect
// handlers, the font directory, the presentation's resource types with the
// root index, and the room asset cache.
//
// One instance for the program's life: while it lives, the audio's room
// source and the condition programs' sources read the running Game.

#include "audio/classic_audio_services.h"
#include "game/shell/program_entry.h"
#include "scene/classic_condition_sources.h"

class ProgramWiring {
 public:
  ProgramWiring();
  ~ProgramWiring();
  ProgramWiring(const ProgramWiring&) = delete;
  ProgramWiring& operator=(const ProgramWiring&) = delete;

  // A fresh set of subsystems for one Game.
  ProgramSetup MakeSetup();

 private:
  ClassicAudioServicesOverClient classicAudio_;  // holds nothing; forwards to the client
  ClassicConditionSources conditionSources_;
};
