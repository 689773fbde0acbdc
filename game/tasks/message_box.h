#pragma once
// A message box request: the text (a localization key or a text), how long a
// box without buttons stays, its buttons and what they call.

#include <cstdint>

#include "runtime/critical_section.h"

using MessageBoxCallback = void (*)();

struct MessageBoxRequest {
  enum Kind : int32_t { kNoButtons = 0, kOk = 1, kYesNo = 2 };  // "MENU_OK"; "MENU_YES" and "MENU_NO"

  const char* text = "";
  float seconds = 0.0f;                   // a box without buttons closes after these
  int32_t kind = kOk;
  MessageBoxCallback first = nullptr;     // the first button (accept)
  MessageBoxCallback second = nullptr;    // the second button
  MessageBoxCallback onClose = nullptr;   // after the box closed, whatever closed it
  bool flag = false;
};

// Taken while a box is created, queued or closed: boxes may be asked for from
// any thread. Lives for the whole process.
qon::CriticalSection& GetMessageBoxLock();
