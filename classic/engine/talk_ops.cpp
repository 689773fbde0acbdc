/*
 * Prints talk text part by part, and draws positioned strings, captions and system messages in one
 * go. actorTalk expands a text into a first-language buffer and a shown buffer, then calls
 * updateTalk, which must be called repeatedly: it waits for the camera and the talk timer, prints
 * the next part, and stops the talk once text and voice are over. The first-language buffer is not
 * drawn but handed to the presentation hooks, with its own position beside the shown one. Talk
 * state, the timer and print slot 0 are shared by all the talk functions, and variable 25 names
 * the speaker.
 */
#include "classic/engine/talk_ops.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "classic/engine/message_box.h"
#include "classic/engine/script_state.h"
#include "classic/engine/text_measure.h"
#include "classic/engine/variables.h"
#include "classic/engine/vrask_state.h"
#include "classic/graphics/actor_ops.h"
#include "classic/graphics/camera_ops.h"
#include "classic/graphics/costume_animation.h"
#include "classic/graphics/draw_primitives.h"
#include "classic/graphics/glyphs.h"
#include "classic/host/host_hooks.h"
#include "classic/host/text_hooks.h"
#include "classic/sound/sound_ops.h"
#include "runtime/byte_order.h"

namespace vrask {

// Sections: helpers, talk, the talk printer and its hand-off, string
// printing, voice and system texts.

namespace {

constexpr int kTalkSlot = 0;
constexpr int kTextSlot = 1;
constexpr int kTalkingActorVariable = 25;
constexpr int kMessageShowsVariable = 3;
constexpr int kDelayPerCharVariable = 37;
constexpr int kVoiceModeVariable = 60;
// Doubles as the value of variable 25 while nobody talks.
constexpr int kNoActor = 255;
constexpr uint32_t kSpecialVoiceLine = 0x030CBDFF;
constexpr int kSystemMessageBytes = 100;
constexpr int kVoiceGroupBytes = 16;
constexpr uint8_t kLineBreak = 13;

ScriptState& st() { return scriptState(); }
TalkState& talk() { return vraskState().talk; }
PrintSlot& talkSlot() { return st().printSlots[kTalkSlot]; }

bool isEscape(uint8_t c) { return c == kEscape || c == kEscapeAlt; }

// An actor of the table (1-12) standing in the current room.
bool actorHere(int actor) {
  return actor >= 1 && actor < kActorTableSize && actorRoom(actor) == vraskState().currentRoom;
}

void startTalkAnimation(int actor) {
  if (!actorHere(actor) || talkSlot().current.noTalkAnimation) return;
  const ActorRecord& a = actorRecord(actor);
  StartAnim(actor, a.talkStartFrame, a.facing);
  // Remembered so that stopTalking plays the stop frame only after a start frame was really
  // played.
  talk().animationRunning = true;
}

// The charset's colour row: the current row for the current charset (the
// scripts may have changed it), else the charset's own.
void loadColours(int charset, uint8_t* colours) {
  const ScriptState& s = st();
  if (charset == s.currentCharset) {
    std::memcpy(colours, s.currentColours, 16);
  } else if (charset >= 0 && charset < kCharsetRows) {
    // A charset outside the table leaves the caller's colours as they were.
    std::memcpy(colours, s.charsetColours[charset], 16);
  }
}

// The camera is still moving: the talk printer waits for it.
bool cameraMoving() { return !cameraAtDestination() || cameraX() != st().lastCameraX; }

// Slot 0's x and y over the talking actor: half way between the actor's
// talk offset at full size and at its scale.
void followTalkingActor(PrintSettings& p) {
  const int actor = readVariable(kTalkingActorVariable);
  if (actor == kNoActor || actor < 1 || actor >= kActorTableSize || !p.overhead) return;
  const ActorRecord& a = actorRecord(actor);
  // With talkY -100 and scaleY 127, sy is -49, and adding half of the remaining -51 gives -74,
  // about half way between the two offsets.
  const int sy = a.talkY * a.scaleY / 255;
  p.y = std::max(1, a.y - a.elevation + sy + (a.talkY - sy) / 2);
  const int sx = a.talkX * a.scaleX / 255;
  // The camera's x is the screen's centre, 160. The clamp keeps the text's anchor at least 80 from
  // either side of a 320-wide screen.
  p.x = std::clamp(a.x - cameraX() + 160 + sx + (a.talkX - sx) / 2, 80, 240);
}

// A centred line grows evenly both ways, so the narrower side decides: x 80 with right margin 319
// has 80 on the left and 238 on the right, giving 160. Uncentred, the same settings give 238.
int breakWidth(const PrintSettings& p) {
  const int width = p.rightMargin - p.x - 1;
  return p.centred ? 2 * std::min(p.x, width) : width;
}

// --- the hand-off ---

// The presentation gets the first-language part that begins where the talk
// printer's part begins, then the first-language walk moves past its end code.
void handOffPart(int y) {
  TalkState& t = talk();
  PrintSlot& slot = talkSlot();
  uint8_t* text = t.firstBuffer;
  const uint32_t length = static_cast<uint32_t>(kTalkBufferSize);
  breakLines(0, text, length, t.firstPosition, breakWidth(slot.current), t.charset);
  uint32_t at = t.firstPosition;
  // Skips leading escapes, line breaks and at signs to the first visible character. Stopping at an
  // end code means the part is empty, and then no request is sent.
  while (at < length && text[at] != 0) {
    if (!isEscape(text[at])) {
      if (text[at] != kLineBreak && text[at] != kAtSign) break;
      ++at;
      continue;
    }
    if (at + 1 >= length) return;
    const uint8_t code = text[at + 1];
    if (code == kCodeKeepText || code == kCodeWait) break;
    at += escapeLength(code);
  }
  if (at < length && text[at] != 0 && !isEscape(text[at])) {
    TalkTextRequest request;
    const uint32_t rest = engineTextLength(text + at, length - at);
    request.length = std::min<uint32_t>(rest, kHandOffTextSize - 1);
    std::memcpy(request.text, text + at, request.length);
    request.room = vraskState().currentRoom;
    request.x = static_cast<int16_t>(slot.current.x);
    request.y = static_cast<int16_t>(y);
    request.centred = slot.current.centred ? 1 : 0;
    request.charset = slot.defaults.charset;
    request.colour = t.colour;
    request.actor = static_cast<uint8_t>(readVariable(kTalkingActorVariable));
    request.script = st().lineScript;
    request.offset = st().lineOffset;
    // Counting the wait codes before this point numbers the parts from 0.
    request.partIndex = countWaitCodes(text, at);
    request.voiceReference = leadingVoiceReference(text, length);
    request.textDrawn = t.textDrawing ? 1 : 0;
    addTalkTextHook(request);
  }
  // On to the part's end code, and past it.
  while (at < length && text[at] != 0) {
    // Text is passed over here without copying; the request above already holds it.
    if (!isEscape(text[at])) {
      ++at;
      continue;
    }
    if (at + 1 >= length) break;
    const uint8_t code = text[at + 1];
    // The step comes before the test, so the end code is consumed and the next part begins after
    // it.
    at += escapeLength(code);
    if (code == kCodeKeepText || code == kCodeWait) break;
  }
  // Clamped to the last byte so that a later walk starts inside the buffer.
  t.firstPosition = static_cast<uint16_t>(std::min<uint32_t>(at, length - 1));
}

// --- the talk printer ---

void newTalkLine(GlyphText& g, uint32_t next) {
  TalkState& t = talk();
  const PrintSettings& p = talkSlot().current;
  g.x = p.x;
  // next is the first byte of the new line, because each centred line is measured on its own. A
  // line too wide for its centre starts at 0.
  if (p.centred) g.x = std::max(0, p.x - stringWidth(0, t.buffer, kTalkBufferSize, next, g.charset) / 2);
  g.y += charsetFontHeight(g.charset);
}

// Prints the next part of the talk buffer; the part ends at code 2 or 3 or
// at the end of the text.
void printNextPart() {
  TalkState& t = talk();
  ScriptState& s = st();
  PrintSlot& slot = talkSlot();
  const int actor = readVariable(kTalkingActorVariable);
  startTalkAnimation(actor);
  // The timer starts at the talk delay and grows by variable 37 per character: a delay of 60 and
  // 20 characters at 3 give 120.
  s.talkTimer = s.talkDelay;
  // Kept text carries into the first part of the next talk only.
  if (!t.keepText) clearTalkArea();
  t.keepText = false;

  const uint32_t length = static_cast<uint32_t>(kTalkBufferSize);
  uint8_t* text = t.buffer;
  breakLines(0, text, length, t.position, breakWidth(slot.current), t.charset);
  GlyphText g;
  g.charset = t.charset;
  // clearTalkArea has just set these to the slot's x and y, which follow the actor. After kept
  // text they still point to where that text ended, so printing goes on there.
  g.x = slot.currentX;
  g.y = slot.currentY;
  g.rightLimit = slot.current.rightMargin;
  g.colour = t.colour;
  loadColours(g.charset, g.colours);
  if (slot.current.centred) g.x = std::max(0, g.x - stringWidth(0, text, length, t.position, g.charset) / 2);

  bool firstOfPart = true;
  bool drew = false;
  uint32_t at = t.position;
  bool partEnded = false;
  while (!partEnded) {
    // The end of the text only marks the talk done. updateTalk stops it later, so the last part
    // stays up for its time.
    if (at >= length || text[at] == 0) {
      t.state = kTalkDone;
      t.keepText = false;
      break;
    }
    const uint8_t c = text[at];
    if (c == kLineBreak) {
      ++at;
      newTalkLine(g, at);
      continue;
    }
    if (isEscape(c)) {
      if (at + 1 >= length) {
        // An escape cut off by the buffer's end moves to the end, and the loop's next turn
        // finishes the talk.
        at = length;
        continue;
      }
      const uint8_t code = text[at + 1];
      const uint32_t bytes = escapeLength(code);
      if (at + bytes > length) {
        at = length;
        continue;
      }
      // Four-byte escapes carry a little-endian value in their last two bytes; other lengths have
      // none.
      const int value = bytes == 4 ? qon::LoadLE16(text + at + 2) : 0;
      switch (code) {
        case kCodeNewLine:
          at += bytes;
          newTalkLine(g, at);
          // Inside the switch, continue returns to the loop and so bypasses the shared step past
          // the escape below. Cases that use it must advance the position themselves.
          continue;
        case kCodeWait:
          // The break still reaches the step past the escape, so the next part starts after the
          // wait code.
          t.state = kTalkPartPending;
          partEnded = true;
          break;
        case kCodeKeepText:
          // Idle makes updateTalk return at once, so nothing clears the text or stops the speaker
          // until another talk or a stop comes.
          t.state = kTalkIdle;
          t.keepText = true;
          partEnded = true;
          break;
        case kCodeAnimation:
          if (actorHere(actor)) StartAnim(actor, value, actorRecord(actor).facing);
          break;
        case kCodeVoice: {
          uint32_t first = 0, second = 0;
          // A complete voice group is passed as one unit of 16 bytes. Otherwise only this escape
          // is skipped, like any other.
          if (readVoiceGroup(text + at, length - at, &first, &second)) {
            startTalkVoice(first, second, 2);
            if (first == kSpecialVoiceLine) setTalkVoiceLineFlag();
            // With voice mode 0 the rest of the talk is not drawn, yet it is still walked, timed
            // and handed off, with the request marked as undrawn.
            if (readVariable(kVoiceModeVariable) == 0) t.textDrawing = false;
            at += kVoiceGroupBytes;
            continue;
          }
          break;
        }
        case kCodeCharset: {
          const int before = charsetFontHeight(g.charset);
          g.charset = value;
          // Kept in the talk state as well, so the charset holds for the parts that follow; the
          // colour is treated alike.
          t.charset = value;
          loadColours(g.charset, g.colours);
          // The line keeps its bottom: a taller charset starts higher.
          g.y += before - charsetFontHeight(g.charset);
          break;
        }
        case kCodeColour:
          g.colour = value;
          t.colour = static_cast<uint8_t>(value);
          break;
        default: break;
      }
      at += bytes;
      continue;
    }
    // The hand-off waits for the first printable character, so escapes leading the part have
    // already settled colour, charset, height and drawing.
    if (firstOfPart) {
      handOffPart(g.y);
      firstOfPart = false;
    }
    if (t.textDrawing) {
      drawChar(g, c);
      drew = drew || !g.firstCharOfMessage;
    }
    // Counted even when the character is not drawn, so silent text takes as long as shown text.
    s.talkTimer += readVariable(kDelayPerCharVariable);
    ++at;
  }
  t.position = static_cast<uint16_t>(std::min<uint32_t>(at, length - 1));
  // The end point is stored so that a talk after kept text can continue from it.
  slot.currentX = g.x;
  slot.currentY = g.y;
  if (drew) {
    // A left edge of -1 means nothing is on screen. Otherwise the areas are joined, so one restore
    // covers all the text drawn since the last clearing.
    if (slot.drawnLeft == -1) {
      slot.drawnLeft = g.left;
      slot.drawnTop = g.top;
      slot.drawnRight = g.right;
      slot.drawnBottom = g.bottom;
    } else {
      slot.drawnLeft = std::min(slot.drawnLeft, g.left);
      slot.drawnTop = std::min(slot.drawnTop, g.top);
      slot.drawnRight = std::max(slot.drawnRight, g.right);
      slot.drawnBottom = std::max(slot.drawnBottom, g.bottom);
    }
  }
}

// --- string printing ---

void cutTrailingSpaces(uint8_t* text, uint32_t* length) {
  while (*length > 0 && text[*length - 1] == ' ') text[--*length] = 0;
}

}  // namespace

// --- talk ---

void actorTalk(int actor, const uint8_t* text, uint32_t length) {
  TalkState& t = talk();
  ScriptState& s = st();
  t.textDrawing = true;
  expandText(text, length, t.firstBuffer, kTalkBufferSize, true);
  expandText(text, length, t.buffer, kTalkBufferSize, false);
  if (actor == kNoActor) {
    // stopTalking has to come before the write of variable 25: it reads the old speaker there for
    // the stop frame, then sets the variable to 255.
    if (!t.keepText) stopTalking();
    writeVariable(kTalkingActorVariable, kNoActor);
  } else {
    // An actor outside the room leaves the current speaker and the screen alone.
    if (actor < 128 && !actorHere(actor)) return;
    if (!t.keepText) stopTalking();
    writeVariable(kTalkingActorVariable, actor);
    // Numbers 128 to 254 replace the speaker and end the earlier talk, but print nothing.
    if (actor >= 128) return;
    startTalkAnimation(actor);
  }
  PrintSlot& slot = talkSlot();
  // Only real actors and 255 get here; 255 has no actor record, so the colour comes from the print
  // slot.
  t.colour = static_cast<uint8_t>(actor < 128 ? actorRecord(actor).talkColor : slot.current.colour);
  t.charset = slot.current.charset;
  t.position = 0;
  t.firstPosition = 0;
  // A zero timer lets the updateTalk call below print the first part at once, provided the camera
  // is at rest.
  s.talkTimer = 0;
  t.state = kTalkPartPending;
  t.firstState = kTalkPartPending;
  if (!t.keepText) {
    slot.currentX = slot.current.x;
    slot.currentY = slot.current.y;
  }
  writeVariable(kMessageShowsVariable, kTalkPartPending);
  updateTalk();
}

void updateTalk() {
  TalkState& t = talk();
  if (t.state == kTalkIdle || cameraMoving()) return;
  PrintSlot& slot = talkSlot();
  // The slot follows the actor even while the timer runs, but text already drawn stays put; the
  // next part uses the new place.
  followTalkingActor(slot.current);
  if (st().talkTimer != 0) return;
  if (t.state == kTalkDone) {
    // A voice that outlasts the timer keeps the text and the talk animation going.
    if (!isTalkVoicePlaying()) stopTalking();
    return;
  }
  printNextPart();
}

void stopTalking() {
  stopTalkVoice();
  TalkState& t = talk();
  t.state = kTalkIdle;
  st().talkTimer = 0;
  t.firstState = kTalkIdle;
  // Read before variable 25 is reset below, since the stop frame belongs to the actor who was
  // talking.
  const int actor = readVariable(kTalkingActorVariable);
  if (actorHere(actor) && t.animationRunning) {
    const ActorRecord& a = actorRecord(actor);
    StartAnim(actor, a.talkStopFrame, a.facing);
  }
  t.animationRunning = false;
  writeVariable(kTalkingActorVariable, kNoActor);
  t.keepText = false;
  clearTalkArea();
}

void clearTalkArea() {
  clearTalkTextsHook();
  PrintSlot& slot = talkSlot();
  if (slot.drawnLeft != -1) {
    restoreBackgroundRect(slot.drawnLeft, slot.drawnTop, slot.drawnRight, slot.drawnBottom, 0, 0);
    // Marks the area as restored, so a second clearing leaves the screen alone.
    slot.drawnLeft = -1;
  }
  slot.currentX = slot.current.x;
  slot.currentY = slot.current.y;
}

void clearTalkState() {
  TalkState& t = talk();
  // The message stack's top is the one field of the talk state that survives the reset. Nothing on
  // screen or in sound is touched.
  const int stackTop = t.messageStackTop;
  t = TalkState{};
  t.messageStackTop = stackTop;
  st().talkTimer = 0;
}

int talkStateByte() { return talk().state; }

// --- string printing ---

void adjustRoom68Text(int charset, int textLength, int* x, int* y) {
  const int language = hostLanguageIndex();
  // Only room 68 in a language with index 1 or higher is adjusted.
  if (vraskState().currentRoom != 68 || language <= 0) return;
  // The text moves up by 0.3125 per byte, rounded towards zero: 40 bytes give 12. An x of 31
  // becomes 34 in language 4; in other cases x becomes 38.
  if (charset == 7) {
    *x = *x == 31 && language == 4 ? 34 : 38;
    *y -= static_cast<int>(std::trunc(0.3125 * textLength));
  } else if (charset == 4) {
    *y += 2;
    *x = 38;
  }
}

void drawPrintedText(const PrintedText& where, uint8_t* text, uint32_t length, int* endX, int* endY,
                     PrintedArea* area) {
  GlyphText g;
  g.charset = where.charset;
  g.rightLimit = where.rightMargin;
  g.colour = where.colour;
  g.noTextMask = where.noTextMask;
  loadColours(g.charset, g.colours);
  // Measures from the given byte with the current charset, so it must run after a line's escape
  // has been passed.
  auto lineStart = [&](uint32_t at) {
    g.x = where.x;
    if (where.centred) g.x = std::max(0, where.x - stringWidth(1, text, length, at, g.charset) / 2);
  };
  g.y = where.y;
  lineStart(0);
  uint32_t at = 0;
  while (at < length && text[at] != 0) {
    const uint8_t c = text[at];
    if (!isEscape(c)) {
      drawChar(g, c);
      ++at;
      continue;
    }
    if (at + 1 >= length) break;
    const uint8_t code = text[at + 1];
    const uint32_t bytes = escapeLength(code);
    if (at + bytes > length) break;
    at += bytes;
    if (code == kCodeNewLine || code == kCodeBreak) {
      g.y += charsetFontHeight(g.charset);
      lineStart(at);
    } else if (code == kCodeColour) {
      // The position is already past the escape, so the value lies in the two bytes just before
      // it.
      g.colour = qon::LoadLE16(text + at - 2);
    }
  }
  *endX = g.x;
  *endY = g.y;
  // Without a drawn glyph the first field is false and the edges mean nothing.
  if (area) *area = {!g.firstCharOfMessage, g.left, g.top, g.right, g.bottom};
}

PrintedArea printCaption(const PrintedText& where, const uint8_t* text, uint32_t length) {
  uint8_t shown[kTalkBufferSize];
  // Captions use only the shown text: no print slot is changed and no request goes to the hooks.
  uint32_t shownLength = expandText(text, length, shown, sizeof(shown), false);
  cutTrailingSpaces(shown, &shownLength);
  PrintedArea area;
  int endX = 0, endY = 0;
  drawPrintedText(where, shown, shownLength, &endX, &endY, &area);
  return area;
}

void printString(int slotNumber, const uint8_t* text, uint32_t length) {
  // An unknown slot prints nothing and sends no request.
  if (slotNumber < 0 || slotNumber >= kPrintSlots) return;
  PrintSlot& slot = st().printSlots[slotNumber];
  const PrintSettings& p = slot.current;
  uint8_t first[kTalkBufferSize];
  uint8_t shown[kTalkBufferSize];
  const uint32_t firstLength = expandText(text, length, first, sizeof(first), true);
  uint32_t shownLength = expandText(text, length, shown, sizeof(shown), false);
  int x = p.x;
  int y = p.y;
  // Works on copies, so the slot's settings keep their place while the request and the drawing
  // both use the adjusted one. The length still counts trailing spaces.
  adjustRoom68Text(p.charset, static_cast<int>(shownLength), &x, &y);

  PositionedTextRequest request;
  request.length = std::min<uint32_t>(firstLength, kHandOffTextSize - 1);
  std::memcpy(request.text, first, request.length);
  request.x = static_cast<int16_t>(x);
  request.y = static_cast<int16_t>(y);
  request.charset = p.charset;
  request.colour = static_cast<uint8_t>(p.colour);
  request.slot = static_cast<uint8_t>(slotNumber);
  request.centred = p.centred ? 1 : 0;
  addPositionedTextHook(request);

  cutTrailingSpaces(shown, &shownLength);
  PrintedText where;
  where.x = x;
  where.y = y;
  where.charset = p.charset;
  where.colour = p.colour;
  where.rightMargin = p.rightMargin;
  where.centred = p.centred;
  // The end point goes back into the slot's current position.
  drawPrintedText(where, shown, shownLength, &slot.currentX, &slot.currentY);
}

// --- voice and system texts ---

void printSoundEscapes(const uint8_t* text, uint32_t length) {
  uint8_t expanded[kTalkBufferSize];
  const uint32_t size = expandText(text, length, expanded, sizeof(expanded), false);
  uint32_t first = 0, second = 0;
  // The text itself is not printed, and without a readable voice group nothing plays.
  if (readVoiceGroup(expanded, size, &first, &second)) startTalkVoice(first, second, 1);
}

void showSystemMessage(const uint8_t* text, uint32_t length) {
  uint8_t expanded[kSystemMessageBytes + 1];
  const uint32_t size = expandText(text, length, expanded, sizeof(expanded), false);
  // Uses the default charset of print slot 1, not its current one; 0 there selects charset 4.
  const int charset = st().printSlots[kTextSlot].defaults.charset;
  const int key = showMessageBoxText(expanded, size, kBoxSystemMessage, 255, charset != 0 ? charset : 4);
  // Scripts find the key that closed the box in variable 0.
  writeVariable(0, key);
}

}  // namespace vrask
