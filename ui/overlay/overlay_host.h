#pragma once
// What the in-game overlay and the dialogue-choice list ask of the Game
// beyond the input controller's host (game/input/input_controller_host.h): the
// player's interface options, the frame's interface scale and rectangles,
// texts, interface sounds, the tables and fonts the Game holds, and a few
// program switches. The program's version (app/game_overlay_host.h) reaches
// the Game; tests give their own. Main thread only.

#include <cstdint>

#include "runtime/resource_handle.h"

namespace UI {

// A rectangle of the window in pixels: top-left corner and size.
struct OverlayRect {
  float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
};

class OverlayHost {
 public:
  virtual ~OverlayHost() = default;

  // --- Options and the frame ---
  // The classic verb bar is chosen for this look (the options' two interface flags).
  virtual bool IsVerbBarChosen(bool classicArt) = 0;
  virtual float GetUiScale() = 0;           // the frame's interface scale (1 at 720 rows of picture)
  virtual OverlayRect GetViewRect() = 0;     // where the room picture is laid out
  virtual OverlayRect GetDisplayRect() = 0;  // the centred display rectangle the menus use
  virtual bool IsRoomArtClassicOnly() = 0;   // the current room has only its classic art
  // How much of the classic picture the frame shows, 0 to 1 (it cross-fades
  // with the room picture when the look changes).
  virtual float GetClassicPictureWeight() = 0;
  virtual int32_t GetRemasteredRoom() = 0;   // the room the room renderer shows, 255 for none
  virtual bool IsClassicGameOnTop() = 0;     // the classic game task tops the game's task stack
  virtual void RefreshPointerVisibility() = 0;  // the system pointer shown or hidden again
  // The display changed (window size, fullscreen): callback(user) after each
  // change until removed. Returns a token for RemoveDisplayHandler; null when
  // the Game raises no such event.
  virtual void* AddDisplayHandler(void (*callback)(void* user), void* user) = 0;
  virtual void RemoveDisplayHandler(void* token) = 0;

  // --- The classic side ---
  virtual bool IsTalkTextShown() = 0;  // a line of the engine's talk text is on screen
  // Where the engine's talk texts are drawn over the room this frame, in
  // window pixels: at most `most` rectangles into `boxes`; how many.
  virtual int32_t GetTalkTextBoxes(OverlayRect* boxes, int32_t most) = 0;

  // --- Texts and sounds ---
  virtual const char* Lookup(const char* key) = 0;  // the interface text, or the key itself
  virtual int32_t GetLanguage() = 0;                // the text language, 0 English
  // The spoken line's subtitle whose text is `english`, with its index in the
  // speech table (-1 and null when none); IsSpeechLine: the index still names it.
  virtual const char* FindSpeechLine(const char* english, int32_t* index) = 0;
  virtual bool IsSpeechLine(int32_t index, const char* english) = 0;
  virtual void PlaySfx(const char* name) = 0;
  virtual void StopSpeechIfPlaying() = 0;

  // --- Data the Game holds ---
  // The "table" resource of that name, loaded now; empty when there is no resource manager.
  virtual qon::ResourceHandle GetTable(const char* name) = 0;
  virtual qon::ResourceHandle GetUiFont(int32_t index) = 0;  // the Game's font table's entry; empty when none

  // --- Program switches ---
  virtual bool IsRecordingMode() = 0;      // "--UIModeRecording": the inventory tab never shows
  virtual bool IsAccessibilityMode() = 0;  // "--UIModeAccessibility": the pause button always shows
};

}  // namespace UI
