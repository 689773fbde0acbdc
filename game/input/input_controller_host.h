#pragma once
// What the input controller, the host's event handlers and the in-game
// overlay ask of the Game.
// The Game's adapter (game/shell/game_input_host.h) forwards to the Game, its task root
// and the latest classic frame snapshot; tests hand in their own. Main thread only.

#include <cstdint>

class GameplayOverlay;

// What the controller reads of the latest classic frame snapshot.
struct ClassicInputFacts {
  int32_t selection = 0;         // engine variable 1: the current character, which styles the overlay
  bool cutscene = false;         // a cutscene runs
  bool altActionRoom = false;    // the secondary action replaces skipping in this room
  bool bitVariable176 = false;   // selection keys "1" and "3" may pick their character
  bool bitVariable177 = false;
  int32_t dialogChoiceCount = 0; // choices on show
};

class InputControllerHost {
 public:
  virtual ~InputControllerHost() = default;

  // The Game and its frame.
  virtual int32_t GetGameState() = 0;
  virtual uint32_t GetFrameMilliseconds() = 0;
  virtual float GetFrameSeconds() = 0;
  virtual bool IsGameplayActive() = 0;
  virtual bool IsGameplayInputAllowed() = 0;
  virtual bool IsClassicFiberWaiting() = 0;
  virtual bool IsZindleGameActive() = 0;  // the earlier game runs
  virtual bool IsClassicShown() = 0;      // the classic picture is fully shown
  virtual int32_t GetUserState() = 0;     // 1: nobody signed in yet
  virtual ClassicInputFacts GetClassicFacts() = 0;
  // Where the classic view is drawn on the screen and which part of the room
  // picture it shows: {x, y, width, height} each, in pixels and room units.
  virtual void GetClassicViewMapping(float screen[4], float classic[4]) = 0;
  // How far the classic engine's camera is ahead of the room picture's eased
  // one, in room units (0 without a room scene): while the picture's camera
  // catches up, its view shows the room that much further back.
  virtual float GetClassicCameraLead() = 0;

  // The task tree.
  virtual GameplayOverlay* GetOverlay() = 0;  // null before gameplay exists
  virtual bool IsMainMenuOpen() = 0;
  virtual bool IsPausingMenuOpen() = 0;
  virtual bool IsDialogShowing() = 0;
  virtual bool HasMenuTask(const char* name) = 0;  // a task of that name on the menu stack
  virtual void SendBack(int32_t first) = 0;        // the task root's back operation

  // Actions.
  virtual void SetArtMode(bool classic) = 0;
  virtual void RequestTitleCrossFade() = 0;  // the start-game task's cross-fade to the classic title, if it runs
  virtual void SetOverlayStyle(int32_t style) = 0;
  virtual void SetPointerPosition(float x, float y, bool force) = 0;
  virtual void SkipCutscene() = 0;
  virtual void SetSkipButtonHeld(bool held) = 0;
  virtual bool IsSkipReady() = 0;   // the skip button has been held long enough
  virtual bool IsEndRoom() = 0;
  virtual bool IsCommentaryPlaying() = 0;
  virtual void PostClassicKey(int32_t code) = 0;  // the classic host's pending key
  virtual void ToggleFullscreen() = 0;
};
