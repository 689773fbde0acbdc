#include "classic/host/text_hooks.h"

namespace vrask {

namespace {

// The program's receiver. The frame snapshot's accumulators take these texts;
// until it does, nothing keeps them.
void keepTalkText(const TalkTextRequest&) {}
void keepPositionedText(const PositionedTextRequest&) {}
void clearKeptTalkTexts() {}

TextHookReceiver& installed() {
  static TextHookReceiver receiver;
  return receiver;
}

}  // namespace

void setTextHookReceiver(const TextHookReceiver& receiver) { installed() = receiver; }

void addTalkTextHook(const TalkTextRequest& request) {
  if (installed().addTalkText) {
    installed().addTalkText(request);
  } else {
    keepTalkText(request);
  }
}

void addPositionedTextHook(const PositionedTextRequest& request) {
  if (installed().addPositionedText) {
    installed().addPositionedText(request);
  } else {
    keepPositionedText(request);
  }
}

void clearTalkTextsHook() {
  if (installed().clearTalkTexts) {
    installed().clearTalkTexts();
  } else {
    clearKeptTalkTexts();
  }
}

}  // namespace vrask
