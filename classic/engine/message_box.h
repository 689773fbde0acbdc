#pragma once
// The engine's message box, drawn into its own screen: script system
// messages, the option keys' boxes, the pause, restart and quit questions and
// the error screen. The box is the options screen's button 0, at rows 80-92,
// at least 100 pixels wide; the screen under it is kept in buffer 4 while it
// shows. Waits yield the engine job through the host and leave on the quit
// flag (and at once outside a job, where nothing could ever arrive).

#include <cstdint>

namespace vrask {

enum BoxKind : int {
  kBoxMessage = 0,
  kBoxError = 1,
  kBoxSystemMessage = 2,
};

inline constexpr int kWaitForKey = 255;

// wait 255: waits for a key, closes, returns the key. Any other wait waits that
// many 1/60 s (0: not at all) and returns 0; the box stays open for wait 0.
// Ctrl+C as the key asks the quit question.
int showMessageBox(const char* text, int kind, int wait);
int showMessageBoxText(const uint8_t* text, uint32_t length, int kind, int wait, int charset);
void closeMessageBox();
int waitKey();                 // the next key; 0 when the quit flag is set
int waitTicks(int n);          // a key that arrives within 4n engine ticks, else 0

void askQuit();                // the quit question (string array of variable 95); a yes ends the engine
void askRestart(bool ask);     // the restart question (variable 94); a yes (or ask false) restarts
void showPause();              // the pause text (variable 93) until a key; the engine timer restarts

// The engine's fatal errors and warnings show through this (EngineQueries).
int showEngineMessage(const char* text, int kind, int wait);

}  // namespace vrask
