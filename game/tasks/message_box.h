#pragma once
// A message box request: the text (a localization key or a text), how long a
// box without buttons stays, its buttons and what they call.

#include <cstdint>

#include "runtime/critical_section.h"

using MessageBoxCallback = void (*)();

struct MessageBoxRequest {
  static constexpr int32_t kMaxButtons = 4;
  // The standard kinds: none (a "please wait" line; closes after the seconds),
  // "MENU_OK", or "MENU_YES" and "MENU_NO"; kCustom: the buttons listed below.
  enum Kind : int32_t { kNoButtons = 0, kOk = 1, kYesNo = 2, kCustom = 3 };

  const char* text = "";
  float seconds = 0.0f;                   // a box without buttons closes after these
  int32_t kind = kOk;
  MessageBoxCallback first = nullptr;     // the standard kinds' first button (accept)
  MessageBoxCallback second = nullptr;    // their second button
  MessageBoxCallback onClose = nullptr;   // after the box closed, whatever closed it
  int32_t defaultButton = 0;              // the button focused first
  // Escape and a click anywhere choose the first button too, as Return and
  // Space do: for a box with one answer (the fatal start-up box).
  bool anyAnswer = false;
  // Nothing under the box is drawn, only the darkened screen: the fatal
  // start-up box, shown wherever the start stopped (over the splash, say).
  bool alone = false;
  // kCustom: up to four buttons, each a key and its callback (null: none);
  // more are dropped.
  int32_t buttonCount = 0;
  const char* buttonKeys[kMaxButtons] = {};
  MessageBoxCallback buttonCallbacks[kMaxButtons] = {};

  // A kind the box does not know: nothing is shown.
  bool IsValid() const { return kind >= kNoButtons && kind <= kCustom; }
  // The buttons as the box shows them, for every kind: keys and callbacks
  // into the arrays; returns their count (0-4).
  int32_t ResolveButtons(const char* keys[kMaxButtons], MessageBoxCallback callbacks[kMaxButtons]) const;
};

// Taken while a box is created, queued or closed: boxes may be asked for from
// any thread. Lives for the whole process.
qon::CriticalSection& GetMessageBoxLock();
