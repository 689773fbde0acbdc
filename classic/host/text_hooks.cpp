/*
 * Routes the message printer's texts to the receiver that is installed at the time of the call.
 * Each hook checks its own member of the one shared receiver and calls it when set; otherwise the
 * request is rebuilt as a ClassicTalkRequest and goes to ClassicFrameSnapshot. The choice is made
 * member by member, so a receiver with one function still leaves the other two hooks to the
 * snapshot.
 */
#include "classic/host/text_hooks.h"

#include "classic/host/classic_frame_snapshot.h"

namespace vrask {

namespace {

ClassicTalkRequest snapshotRequest(const uint8_t* text, uint32_t length, int x, int y, int charset, int colour,
                                   bool centred) {
  ClassicTalkRequest request;
  request.text = text;
  request.length = length;
  request.x = x;
  request.y = y;
  request.charset = charset;
  request.colour = colour;
  request.centred = centred;
  return request;
}

// The program's receiver: the frame snapshot's accumulators.
void keepTalkText(const TalkTextRequest& r) {
  ClassicTalkRequest request = snapshotRequest(r.text, r.length, r.x, r.y, r.charset, r.colour, r.centred != 0);
  request.room = r.room;
  request.talkingActor = r.actor;
  request.script = r.script;
  request.lineOffset = r.offset;
  request.partIndex = r.partIndex;
  request.voiceReference = r.voiceReference;
  // A text the classic screen draws is kept even while subtitles are off.
  request.forced = r.textDrawn != 0;
  ClassicFrameSnapshot::AddTalkText(request);
}

void keepPositionedText(const PositionedTextRequest& r) {
  // A positioned text has no room, actor or script line, so those fields keep ClassicTalkRequest's
  // own defaults.
  ClassicTalkRequest request = snapshotRequest(r.text, r.length, r.x, r.y, r.charset, r.colour, r.centred != 0);
  request.slot = r.slot;
  ClassicFrameSnapshot::AddPositionedText(request);
}

void clearKeptTalkTexts() { ClassicFrameSnapshot::ClearTalkTexts(); }

// Built on first use with null members, so the hooks work before any receiver is set.
TextHookReceiver& installed() {
  static TextHookReceiver receiver;
  return receiver;
}

}  // namespace

// Replaces all three members together; a default TextHookReceiver brings the snapshot back.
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
