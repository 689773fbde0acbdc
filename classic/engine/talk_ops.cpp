#include "classic/engine/talk_ops.h"

namespace vrask {

namespace {
int g_talkState = 0;
}  // namespace

void actorTalk(int, const uint8_t*, uint32_t) {}
void printString(const uint8_t*, uint32_t) {}
void printSoundEscapes(const uint8_t*, uint32_t) {}
void showSystemMessage(const uint8_t*, uint32_t) {}
void stopTalking() { g_talkState = 0; }
int talkStateByte() { return g_talkState; }
void updateTalk() {}

uint32_t engineTextLength(const uint8_t* text, uint32_t available) {
  uint32_t at = 0;
  while (at < available && text[at] != 0) at += text[at] == 0xFF ? 4 : 1;
  return at < available ? at : available;
}

}  // namespace vrask
