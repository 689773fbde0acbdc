#pragma once
// The message printer's state: the talk printer, its two buffers and the
// message stack's top. Part of the engine's state record (VraskState::talk),
// so it starts afresh with every engine; plain values only, so savegames can
// write it field by field. The reading-delay counter and the default delay
// are ScriptState::talkTimer and ScriptState::talkDelay (the main loop counts
// the first down).

#include <cstdint>

namespace vrask {

inline constexpr int kTalkBufferSize = 512;     // expanded talk text, zero-terminated
inline constexpr int kMessageStackSize = 500;   // temp resource 6

enum TalkPrinterState : uint8_t {
  kTalkIdle = 0,
  kTalkDone = 1,          // the text ended; the talk stops when the delay has run out
  kTalkPartPending = 255, // the next part prints when the delay has run out
};

struct TalkState {
  uint8_t state = kTalkIdle;
  bool keepText = false;             // a part ended in code 2: the next talk continues after it
  uint8_t buffer[kTalkBufferSize] = {};       // current language
  uint16_t position = 0;
  uint8_t firstBuffer[kTalkBufferSize] = {};  // first language, walked for the presentation hand-off
  uint16_t firstPosition = 0;
  uint8_t firstState = kTalkIdle;
  uint8_t colour = 15;
  int charset = 0;                   // the charset the current part prints in
  bool animationRunning = false;     // the talking actor's talk-start animation was started
  bool textDrawing = true;           // off for a voiced line in voice-only mode
  int messageStackTop = 0;
};

}  // namespace vrask
