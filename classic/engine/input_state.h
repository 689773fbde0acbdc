#pragma once
// The engine's input state: what the last poll read from the host, the one
// pending input code that the dispatch hands to the game's input script, the
// argument buffer of the scripts the dispatchers start, and the sentence queue.
// Part of the engine's state record, so it starts afresh with every engine.

#include <cstdint>

namespace vrask {

enum ButtonState : uint8_t {
  kButtonUp = 0,
  kButtonNewlyPressed = 1,
  kButtonReported = 3,        // pressed and its click already given; no new click until released
};

inline constexpr uint16_t kClickFirst = 0x8000;   // first (left) button
inline constexpr uint16_t kClickSecond = 0x4000;  // second (right) button
inline constexpr int kInputArgCount = 16;
inline constexpr int kSentenceEntries = 6;
inline constexpr uint8_t kSentenceQueueEmpty = 255;

// One queued sentence; 8 bytes in this order in saved games.
struct SentenceEntry {
  uint8_t verb = 0;
  uint8_t hasObjectB = 0;     // object B was given (non-zero)
  int16_t objectA = 0;
  int16_t objectB = 0;
  uint8_t frozen = 0;
  uint8_t unused = 0;
};

struct InputState {
  // Polling.
  int16_t mouseX = 0;         // 0-319
  int16_t mouseY = 0;         // 0-199
  uint8_t leftButton = kButtonUp;
  uint8_t rightButton = kButtonUp;
  uint16_t clickEvent = 0;    // kClickFirst, kClickSecond or 0
  uint16_t lastKey = 0;
  bool enterPressed = false;
  int16_t inputMode = 3;      // scripts see it as variable 67
  // Dispatch: 0 none, below 512 a key, kClickSecond and above a click.
  uint16_t pendingInput = 0;
  int rememberedVerb = -1;    // the verb id the last verb click selected
  int pendingClickId = -1;    // the id being dispatched
  int16_t args[kInputArgCount] = {};
  // The sentence queue is a stack: the top entry runs first. A top index of
  // 128 or more means empty.
  SentenceEntry sentences[kSentenceEntries];
  uint8_t sentenceTop = kSentenceQueueEmpty;
};

}  // namespace vrask
