#pragma once
// What the save manager needs of the rest of the program: message boxes, the
// save indicator, the classic engine, the menus and the options. The Game
// provides the real one (game/shell/save_manager_game_host.h); tests record the calls.
//
// Every call but RequestSaveIndicator, DefaultTextLanguage and
// CheckEngineImage is made on the main thread: the worker hands such work to
// the main thread's queue.

#include <cstddef>
#include <cstdint>

#include "game/saves/save_records.h"

// The words of the box a refused load shows (a localization key).
inline constexpr const char* kDamagedSaveText = "MENU_SAVESLOT_DAMAGED";
// The words of the box a save the player asked for shows when it was not written.
inline constexpr const char* kSaveFailedText = "MENU_SAVESLOT_SAVE_FAILED";
// The words of the box the first autosave of a session that was not written shows.
inline constexpr const char* kAutosaveFailedText = "MENU_AUTOSAVE_FAILED";
// The same two when the slot's damaged file, kept aside for the save, could
// not go back under its name: the slot was not left as it was.
inline constexpr const char* kSaveFailedKeptText = "MENU_SAVESLOT_SAVE_FAILED_KEPT";
inline constexpr const char* kAutosaveFailedKeptText = "MENU_AUTOSAVE_FAILED_KEPT";
// The words of the box a load of a sound saved game that did not happen shows.
inline constexpr const char* kLoadFailedText = "MENU_SAVESLOT_LOAD_FAILED";
// The words of the box the first settings of a session that were not written show.
inline constexpr const char* kSettingsNotKeptText = "MENU_SETTINGS_SAVE_FAILED";
// The overwrite question over a damaged slot: its file is kept aside, not lost.
inline constexpr const char* kOverwriteText = "MENU_SAVESLOT_OVERWRITE";
inline constexpr const char* kOverwriteDamagedText = "MENU_SAVESLOT_OVERWRITE_DAMAGED";

class SaveManagerHost {
 public:
  using BoxCallback = void (*)();

  virtual ~SaveManagerHost() = default;
  // A box with no buttons that closes after seconds, or one with yes and no; its id (0: none).
  virtual int32_t ShowBox(const char* key, float seconds, bool yesNo, BoxCallback yes, BoxCallback no) = 0;
  virtual void CloseBox(int32_t box) = 0;  // a box with no buttons; a question closes when answered
  virtual void RequestSaveIndicator() = 0;  // any thread
  virtual int32_t DefaultTextLanguage() = 0;  // any thread
  virtual bool IsSaveAllowed() = 0;
  // The classic engine saves its state into its slot (through "SAVE:Slot%d"); false when it failed.
  virtual bool SaveEngine(int32_t engineSlot, const char* description) = 0;
  virtual int32_t CurrentRoom() = 0;                 // the frame snapshot's room
  // Holds the snapshot and posts the load command; false, with the frames let
  // go again, when the command could not be posted (the load never starts).
  virtual bool StartEngineLoad(int32_t engineSlot) = 0;
  virtual void StartClassicGame() = 0;
  virtual bool IsSaveLoadMenuOpen() = 0;
  virtual void OnSlotsChanged() = 0;                 // the open save/load menus list the slots again
  virtual void ApplySettings(const saves::SaveSettingsBlock& block) = 0;  // localization, then the options
  // Any thread, no game state: what can be told of a slot's engine image
  // without loading it. False, with the reason in why, when the engine would
  // refuse it for certain (a damaged image).
  virtual bool CheckEngineImage(const uint8_t* image, size_t size, char* why, size_t whySize) = 0;
  // A load of game slot `slot` was refused and nothing of the running game
  // changed: by the read of its file, or (engineRefused) by the classic engine
  // after the game was started for it. The player is told the saved game is
  // damaged and is left where a choice is possible.
  virtual void OnLoadRefused(int32_t slot, bool engineRefused) = 0;
  // A load of game slot `slot` did not happen though nothing shows its saved
  // game is damaged (the classic engine could not be asked for it, the file
  // could not be looked at just then): nothing of the running game changed,
  // and the slot stays as it was. gameStarted: the classic game was started
  // for the load. The player is told the game could not be loaded and is left
  // where a choice is possible.
  virtual void OnLoadFailed(int32_t slot, bool gameStarted) = 0;
  // A save the player asked for (game slot 1-10, or 100 + n for the earlier
  // game's slot n) was not written: the slot and its file are as they were,
  // unless keptAside: the slot's damaged file, kept aside for the save, could
  // not go back under its name and stays aside. The player is told which.
  virtual void OnSaveFailed(int32_t slot, bool keptAside) = 0;
  // The first autosave of the session that was not written (game slot 0, or
  // 100 for the earlier game's): the old autosave stays (keptAside: as
  // above). The player is told so, once a session; the later ones fail
  // without a word.
  virtual void OnAutosaveFailed(int32_t slot, bool keptAside) = 0;
  // The first time in the session that settings the player changed were not
  // written ("global.gsv", or the window's placement): the player is told
  // they will not be kept. The later ones fail without a word.
  virtual void OnSettingsNotKept() = 0;
  // Whether the interface texts name classic room `room` (a slot's row shows
  // that name). Main thread: the texts change there.
  virtual bool NamesRoom(int32_t room) = 0;
};
