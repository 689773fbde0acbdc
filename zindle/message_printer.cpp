/*
 * Expands a text into the message buffer and then shows it screen by screen. Both print entries
 * share print(), which sets the speaker, resets the state and runs the first step itself; later
 * steps do nothing until the timer is 0. State 255 means there is text left to show, 1 that the
 * last screen is up, and 0 that there is nothing to step. Variable 41 names the speaker until
 * ZindleEndMessage sets it to 255.
 */
#include "zindle/message_printer.h"

#include <cstdio>
#include <cstring>

#include "zindle/costumes.h"
#include "zindle/host_interface.h"
#include "zindle/objects.h"
#include "zindle/scripts.h"
#include "zindle/text_lines.h"
#include "zindle/zindle_state.h"

namespace zindle {

namespace {

constexpr int kBufferEnd = 255;  // the buffer keeps its last byte for the end mark

// Where a text comes from: the running script or a string of the interpreter.
struct TextSource {
  const uint8_t* text = nullptr;  // null: the script
  uint8_t Next() { return text ? *text++ : ZindleFetchByte(); }
};

struct BufferWriter {
  uint8_t* buffer;
  int length = 0;
  void Put(uint8_t c) {
    // A full buffer drops the byte, but expand() keeps reading, so an overlong text in a script is
    // still consumed up to its 0.
    if (length < kBufferEnd) buffer[length++] = c;
  }
  void PutText(const uint8_t* text) {
    for (; *text; ++text) {
      // Byte 64 is left out of inserted names and variables, while one written directly in the
      // message is kept.
      if (*text != 64) Put(*text);
    }
  }
};

void expand(TextSource& source, uint8_t* buffer) {
  ZindleState& s = zs();
  BufferWriter out{buffer};
  while (true) {
    const uint8_t b = source.Next();
    if (b == 0) break;
    if (b & 0x80) {
      out.Put(b & 0x7F);
      out.Put(' ');
    } else if (b == 4) {
      char digits[8];
      std::snprintf(digits, sizeof(digits), "%u", s.scripts.vars[source.Next()]);
      out.PutText(reinterpret_cast<const uint8_t*>(digits));
    } else if (b == 7) {
      for (int v = source.Next(); v < kVariables && (s.scripts.vars[v] & 0xFF) != 0; ++v) {
        const uint8_t c = static_cast<uint8_t>(s.scripts.vars[v]);
        if (c != 64) out.Put(c);
      }
    } else if (b == 6) {
      uint8_t name[64];
      ZindleObjectName(s.scripts.vars[source.Next()], name, sizeof(name));
      out.PutText(name);
    } else {
      out.Put(b);
    }
  }
  buffer[out.length] = 0;
}

bool isGameOverText(const uint8_t* buffer) {
  static const char* const kTexts[] = {"        Press f4 to play again.", "            THE GAME IS OVER"};
  for (const char* text : kTexts) {
    if (std::strcmp(reinterpret_cast<const char*>(buffer), text) == 0) return true;
  }
  return false;
}

void print(int actor, TextSource source) {
  ZindleState& s = zs();
  TextState& t = s.text;
  bool shown = true;
  if (actor < 128) {
    if (actor >= kActors || s.actors[actor].slot == kNoSlot) {
      shown = false;
    } else {
      // Code 2 leaves state 0 with its text and the talking animation still in place. Ending that
      // message has to come before variable 41 changes, since ZindleEndMessage uses it to find the
      // old speaker.
      if (t.state == 0) ZindleEndMessage();
      s.scripts.vars[41] = static_cast<uint16_t>(actor);
      const Actor& a = s.actors[actor];
      ZindleSetAnimation(a.slot, a.facing + 20);
    }
  } else {
    if (t.state == 0) ZindleEndMessage();
    s.scripts.vars[41] = static_cast<uint16_t>(actor);
  }
  uint8_t buffer[256];
  // Expanded even when nothing will be shown: the text lies in the script, and the instruction
  // pointer must get past it.
  expand(source, buffer);
  if (!shown) return;
  std::memcpy(t.buffer, buffer, sizeof(t.buffer));
  if (isGameOverText(t.buffer)) {
    // The step below still runs on the blanked buffer, meets the 0 at once and goes to state 1.
    std::memset(t.buffer, 0, sizeof(t.buffer));
    ZindleSetGameOver();
  }
  const uint16_t speaker = s.scripts.vars[41];
  // A speaker number past the actors takes actor 0's colour, which ZindleShowNotice relies on.
  t.messageColour = speaker < kActors ? s.actors[speaker].talkColour : s.actors[0].talkColour;
  t.timer = 0;
  s.scripts.vars[3] = 255;
  t.readPosition = 0;
  t.state = 255;
  s.scripts.vars[7] = 0;
  ZindleMessageStep();
}

}  // namespace

void ZindlePrintFromScript(int actor) { print(actor, TextSource{}); }

void ZindlePrint(int actor, const uint8_t* text) { print(actor, TextSource{text}); }

void ZindleMessageStep() {
  ZindleState& s = zs();
  TextState& t = s.text;
  if (t.state == 0 || t.timer != 0) return;
  if (t.state != 255) {
    ZindleEndMessage();
    return;
  }
  t.messageDirty = true;
  if (t.column == 0) {
    ZindleClearMessageLine();
    t.timer = t.speedBase;
  } else {
    // Characters before the starting column count too: base 60, step 6 and column 10 start the
    // timer at 120.
    t.timer = static_cast<uint16_t>(t.speedBase + t.column * t.speedStep);
  }
  while (true) {
    const uint8_t c = t.buffer[t.readPosition++];
    if (c == 0) {
      t.state = 1;
      t.column = 0;
      return;
    }
    if (c == 1) {
      t.column = 40;
    } else if (c == 2) {
      t.state = 0;
      return;
    } else if (c == 3) {
      t.state = 255;
      t.column = 0;
      return;
    } else {
      t.message[t.column] = c;
      ++s.scripts.vars[7];
      t.timer = static_cast<uint16_t>(t.timer + t.speedStep);
      // A full screen expects another, so a text that ends exactly here is followed by an empty
      // screen before it finishes.
      if (++t.column >= kMessageLine) {
        t.state = 255;
        t.column = 0;
        return;
      }
    }
  }
}

void ZindleEndMessage() {
  ZindleState& s = zs();
  TextState& t = s.text;
  t.timer = 0;
  t.state = 0;
  const uint16_t speaker = s.scripts.vars[41];
  if (speaker < kActors && s.actors[speaker].slot != kNoSlot) {
    const Actor& a = s.actors[speaker];
    ZindleSetAnimation(a.slot, a.facing + 16);
  }
  s.scripts.vars[41] = 255;
  ZindleClearMessageLine();
}

void ZindleShowNotice(const uint8_t* text, uint8_t colour) {
  ZindleState& s = zs();
  const uint8_t saved = s.actors[0].talkColour;
  // Colour 0 becomes 4. The old colour can go back right after the print call because print() has
  // already copied this one into messageColour.
  s.actors[0].talkColour = colour != 0 ? colour : 4;
  ZindlePrint(255, text);
  s.actors[0].talkColour = saved;
}

}  // namespace zindle
