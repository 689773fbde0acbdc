#pragma once
// The texts the message printer hands to the presentation layer: every talk
// part in its first-language form, every positioned text, and the clearing of
// the talk area. The hooks pass copies (nothing here points into engine
// memory) to a receiver; the frame snapshot is the program's receiver, tests
// install their own.

#include <cstdint>

namespace vrask {

inline constexpr int kHandOffTextSize = 256;   // zero-terminated, cut at 255 bytes

// One talk part: the first-language text from the part's first printable
// character to the end of the talk (later parts follow their end codes).
struct TalkTextRequest {
  uint8_t text[kHandOffTextSize] = {};
  uint32_t length = 0;         // bytes before the terminating zero
  int room = 0;
  int16_t x = 0;               // screen pixels
  int16_t y = 0;
  uint8_t centred = 0;
  int charset = 0;             // print slot 0's default charset
  uint8_t colour = 0;
  uint8_t actor = 255;         // the talking actor, 255 none
  int script = 0;              // line reference: the printing script and the offset in it
  int32_t offset = 0;
  int partIndex = 0;           // wait codes (code 3) before the part
  uint32_t voiceReference = 0; // first value of a leading voice group, 0 none
  uint8_t textDrawn = 1;       // 0 in voice-only mode: the engine draws nothing
};

// A text printed at a fixed place (print slot 1 and the options screen's titles).
struct PositionedTextRequest {
  uint8_t text[kHandOffTextSize] = {};
  uint32_t length = 0;
  int16_t x = 0;
  int16_t y = 0;
  int charset = 0;
  uint8_t colour = 0;
  uint8_t slot = 0;
  uint8_t centred = 0;
};

struct TextHookReceiver {
  void (*addTalkText)(const TalkTextRequest& request) = nullptr;
  void (*addPositionedText)(const PositionedTextRequest& request) = nullptr;
  void (*clearTalkTexts)() = nullptr;
};

// Null members fall back to the program's receiver (the frame snapshot).
void setTextHookReceiver(const TextHookReceiver& receiver);
void addTalkTextHook(const TalkTextRequest& request);
void addPositionedTextHook(const PositionedTextRequest& request);
void clearTalkTextsHook();

}  // namespace vrask
