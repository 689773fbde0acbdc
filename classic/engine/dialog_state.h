#pragma once
// The state of the engine's own dialogs: the message box, the option keys'
// key history and the classic save, load and options screen. Part of the
// engine's state record (VraskState::dialogs).

#include <cstdint>

namespace vrask {

inline constexpr int kKeyHistoryLength = 20;
inline constexpr int kButtonCount = 30;
inline constexpr int kButtonTextSize = 128;  // holds the longest message box text
inline constexpr int kSlotLines = 11;
inline constexpr int kSlotLineSize = 40;
inline constexpr int kOptionsColours = 22;

// One button of the options screen (the message box is button 0). left -1 = absent.
struct OptionsButton {
  int left = -1;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool centred = false;
  uint8_t fill = 0;
  uint8_t fillHighlighted = 0;
  uint8_t edgeTop = 0;
  uint8_t edgeBottom = 0;
  uint8_t edgeLeft = 0;
  uint8_t edgeRight = 0;
  uint8_t textColour = 0;
  uint8_t textHighlighted = 0;
  bool raised = false;
  uint8_t text[kButtonTextSize] = {};  // an expanded engine text, zero-terminated
  uint32_t length = 0;
};

enum OptionsPage : uint8_t { kPageMain = 0, kPageSave = 1, kPageLoad = 2 };

struct OptionsScreenState {
  bool open = false;
  OptionsPage page = kPageMain;
  int selected = 0;                  // selected slot line 1-9, 0 none
  int firstSlot = 0;                 // 0-90 in steps of 9
  char slotLines[kSlotLines][kSlotLineSize] = {};
  uint8_t colours[kOptionsColours] = {};
  int centre = 80;                   // vertical centre of the main screen while open
  OptionsButton buttons[kButtonCount];
};

struct DialogState {
  bool areaSaved = false;            // the screen under the box is kept in buffer 4
  int savedAreaRow = 0;              // first saved row of the screen that holds the box
  int savedAreaScreen = -1;
  int savedAreaRows = 0;
  int rememberedShake = 0;           // the script's shake setting while a box shows
  int rememberedCursorVisible = 1;
  bool boxOpen = false;
  bool showingError = false;         // the error screen is up: a fault inside it only logs
  bool askingQuit = false;
  bool noWait = false;               // waitTicks returns at once while set
  uint8_t keyHistory[kKeyHistoryLength] = {};  // key code - 99, oldest first
  OptionsScreenState options;
};

}  // namespace vrask
