/*
 * Polls the host's keyboard and mouse into the shared input state and turns a key into a text
 * speed change, a cut-scene skip or a request for script 4. The key is read before the mouse,
 * because the right button overwrites it. A key left over for the scripts sets pending to 1, which
 * ZindleStartInputScript consumes afterwards.
 */
#include "zindle/input.h"

#include <cstdio>

#include "classic/host/host_hooks.h"
#include "zindle/message_printer.h"
#include "zindle/scripts.h"
#include "zindle/zindle_state.h"

namespace zindle {

namespace {

void textRateNotice(uint8_t colour) {
  ZindleState& s = zs();
  char text[16];
  std::snprintf(text, sizeof(text), "TextRate %d", 9 - s.text.speedStep);
  ZindleShowNotice(reinterpret_cast<const uint8_t*>(text), colour);
}

}  // namespace

int ZindleReadKey() {
  ZindleState& s = zs();
  s.host.cursorVisible = (s.input.interfaceFlags & 0x10) ? 1 : 0;
  int key = vrask::hostGetKey();
  // Control codes are dropped before the remap below, which brings 315 to 327 down to 1 to 13. In
  // the other order 315 would become 1 and then be lost.
  if (key >= 1 && key <= 26 && key != 3 && key != 13) key = 0;
  if (key >= 315 && key <= 327) key -= 314;
  s.input.key = key;
  return key;
}

void ZindleReadMouse() {
  ZindleState& s = zs();
  int16_t x = 0, y = 0, buttons = 0;
  vrask::hostGetMouse(&x, &y, &buttons);
  s.input.column = static_cast<uint8_t>(x / 2);
  s.input.row = static_cast<uint8_t>(y);
  const uint8_t left = (buttons & 1) ? 1 : 0;
  // A click is the moment of pressing: a held button sets nothing more until it has been released.
  if (left && !s.input.previousButton) s.input.click = 1;
  s.input.previousButton = left;
  if (buttons & 2) s.input.key = s.scripts.vars[40];
}

void ZindleReadInput(bool retry) {
  ZindleState& s = zs();
  InputState& in = s.input;
  in.click = 0;
  ZindleReadKey();
  ZindleReadMouse();
  if (retry) return;
  if (in.row < 8) in.row = 8;
  if (in.row > 183) in.row = 183;
  const int key = in.key;
  if (key == 0) return;
  if (key == 27 && s.scripts.overridePosition != 0) {
    ScriptSlot& slot = s.scripts.slots[s.scripts.overrideSlot < kScriptSlots ? s.scripts.overrideSlot : 0];
    slot.status = 2;
    slot.offset = s.scripts.overridePosition;
    s.scripts.vars[5] = 1;
    // Cleared so that a second Escape reaches the scripts as an ordinary key.
    s.scripts.overridePosition = 0;
    s.scripts.overrideSlot = kNoSlot;
    return;
  }
  if (key == '+') {
    if (s.text.speedStep > 0) --s.text.speedStep;
    textRateNotice(14);
    return;
  }
  if (key == '-') {
    if (s.text.speedStep < 9) ++s.text.speedStep;
    textRateNotice(4);
    return;
  }
  s.scripts.vars[39] = static_cast<uint16_t>(key);
  s.scripts.vars[32] = 4;
  in.pending = 1;
}

void ZindleUpdateHover() {
  InputState& in = zs().input;
  in.cursorColumn = static_cast<uint8_t>(in.column / 4);
  in.cursorRow = static_cast<uint8_t>((in.row + 8) / 2);
}

void ZindleStartInputScript() {
  ZindleState& s = zs();
  if (s.input.pending != 1) return;
  // 255 marks the key as taken whether or not the script starts, so a refused key is not tried
  // again.
  s.input.pending = 255;
  if ((s.input.interfaceFlags & 0x10) || s.scripts.vars[32] == 4) ZindleStartScript(4);
}

}  // namespace zindle
