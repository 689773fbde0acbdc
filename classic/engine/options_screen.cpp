/*
 * Runs the options screen as a modal loop with a main, a save and a load page. runOptionsScreen
 * sets up the colours and cursor state, shows the main page and stays in runLoop until a button or
 * key closes it, then restores what it saved and passes the result to the closing script. The
 * shared state is the screen's button table: buildPage fills it, drawButton paints from it and
 * buttonAt searches it for the mouse. Slot texts take two steps, buildSlotList into slotLines and
 * buildSlotLines from there into the buttons, so a changed line must be copied again before it is
 * drawn.
 */
#include "classic/engine/options_screen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "classic/engine/arrays.h"
#include "classic/engine/engine_tables.h"
#include "classic/engine/input_polling.h"
#include "classic/engine/message_box.h"
#include "classic/engine/resource_memory.h"
#include "classic/engine/savegame_format.h"
#include "classic/engine/savegame_ops.h"
#include "classic/engine/script_arrays.h"
#include "classic/engine/script_state.h"
#include "classic/engine/scripts.h"
#include "classic/engine/talk_ops.h"
#include "classic/engine/text_expansion.h"
#include "classic/engine/variables.h"
#include "classic/engine/vrask_state.h"
#include "classic/graphics/cursor_ops.h"
#include "classic/graphics/draw_primitives.h"
#include "classic/graphics/virtual_screens.h"
#include "classic/host/host_hooks.h"
#include "classic/host/text_hooks.h"
#include "classic/sound/sound_ops.h"
#include "runtime/byte_order.h"

namespace vrask {

// Sections: colours and texts, buttons, pages, controls, the slot list,
// actions, the screen's loop.

namespace {

constexpr int kColoursVariable = 110;
constexpr int kOpenScriptVariable = 61;
constexpr int kCloseScriptVariable = 62;
// Variable 60 is also the voice mode that option_keys.cpp cycles through 0 to 2; here any value
// but 0 counts as text on.
constexpr int kSubtitlesVariable = 60;
constexpr int kDelayPerCharVariable = 37;
constexpr int kOptionsArrayWords = 45;
constexpr int kPagePrefix = 4;            // "NN. "
// The number prefix counts towards this limit, so 39 leaves 35 characters for a typed name.
constexpr int kLongestSlotLine = 39;
// Slots are numbered firstSlot plus the line, so the nine selectable lines of the last page are 91
// to 99 and the number keeps to two digits.
constexpr int kLastFirstSlot = 90;
constexpr int kPageStep = 9;
constexpr int kSelectableLines = 9;
constexpr int kHighlightTicks = 120;      // half a second
constexpr int kBarLength = 16;
constexpr uint8_t kBarGlyph = 0x0B;
constexpr uint8_t kKnobGlyph = 0x0C;
constexpr uint8_t kUpGlyph = 0x18;
constexpr uint8_t kDownGlyph = 0x19;
constexpr int kKeyBackspace = 8;
constexpr int kKeyEnter = 13;
constexpr int kKeyEscape = 27;

// Buttons.
enum ButtonId : int {
  kSave = 10, kLoad = 11, kPlay = 12, kQuit = 13, kConfirm = 14, kCancel = 15, kPageUp = 16, kPageDown = 17,
  kRefreshList = 18, kMusicBar = 19, kVoiceBar = 20, kEffectsBar = 21, kSpeedBar = 22, kSubtitlesBox = 23,
  kOuterFrame = 26, kInnerFrame = 27,
};

// Texts: the string arrays named by these variables.
enum TextVariable : int {
  kSaveText = 96, kLoadText = 97, kPlayText = 98, kCancelText = 99, kQuitText = 100, kConfirmText = 101,
  kMainTitle = 102, kEmptyNameTitle = 103, kSaveFailedTitle = 104, kLoadFailedTitle = 105, kSavingTitle = 106,
  kLoadingTitle = 107, kSavePageTitle = 108, kLoadPageTitle = 109, kMainPageTitle = 117,
};

// The colour set: elements of the array of variable 110 in this order. The
// push buttons take entries 0-3 (fill, text, highlighted text, highlighted
// fill) and 6-9 (edges top, bottom, left, right); bars, arrows, the subtitles
// box and the slot lines 10-13 with the edges of 14-17 swapped (sunken); the
// frames 18-21 (fill, text, light edge, dark edge); the labels entry 4 and the
// separating line entry 5.
constexpr int kColourElements[kOptionsColours] = {13, 14, 15, 16, 0, 2, 17, 18, 19, 20, 4,
                                                 5,  6,  7,  21, 22, 23, 24, 9, 10, 11, 12};

// The member order matters, because the three functions below fill it by position.
struct Group {
  int fill, text, textHighlighted, fillHighlighted, top, bottom, left, right;
};

OptionsScreenState& screen() { return vraskState().dialogs.options; }
ScriptState& st() { return scriptState(); }

int colour(int entry) { return screen().colours[entry]; }

Group pushGroup() { return {colour(0), colour(1), colour(2), colour(3), colour(6), colour(7), colour(8), colour(9)}; }
Group sunkenGroup() {
  return {colour(10), colour(11), colour(12), colour(13), colour(15), colour(14), colour(17), colour(16)};
}
// The highlighted entries repeat the normal ones, so a frame looks the same drawn either way.
Group frameGroup() {
  return {colour(18), colour(19), colour(19), colour(18), colour(20), colour(21), colour(20), colour(21)};
}

// The text of the string array named by a variable; empty when it names none.
uint32_t variableText(int variable, uint8_t* text, uint32_t size) {
  uint32_t available = 0;
  const uint8_t* array = stringArrayText(variable, &available);
  // Cut so that the terminator still fits in the caller's buffer, which therefore needs at least
  // one byte.
  const uint32_t length = array ? std::min(engineTextLength(array, available), size - 1) : 0;
  if (array) std::memcpy(text, array, length);
  text[length] = 0;
  return length;
}

// The title texts of saving and loading are formats with one text in them.
// Only "%s" (the first) and "%%" are replaced: the format comes from the game
// data, so nothing else of it is taken as a conversion.
uint32_t formatTitle(const uint8_t* format, uint32_t length, const char* value, uint8_t* out, uint32_t size) {
  uint32_t n = 0;
  bool used = false;
  // Drops what no longer fits but lets the scan run on, so a long value cuts the text and leaves
  // room for the terminator.
  auto put = [&](uint8_t c) {
    if (n + 1 < size) out[n++] = c;
  };
  for (uint32_t i = 0; i < length; ++i) {
    // Both characters of a pair are consumed. "Saving %s, 100%%" with "Cave" becomes "Saving Cave,
    // 100%"; a second "%s", another conversion or a lone final percent sign is copied as it
    // stands.
    if (format[i] == '%' && i + 1 < length && format[i + 1] == '%') {
      put('%');
      ++i;
    } else if (format[i] == '%' && i + 1 < length && format[i + 1] == 's' && !used) {
      for (const char* c = value; *c; ++c) put(static_cast<uint8_t>(*c));
      used = true;
      ++i;
    } else {
      put(format[i]);
    }
  }
  out[n] = 0;
  return n;
}

// --- buttons ---

void setGroupButton(int id, const Group& g, int left, int top, int right, int bottom, const uint8_t* text,
                    uint32_t length, bool centred, bool raised) {
  // setButton wants the edges before the highlighted colours, unlike the order in Group, so the
  // members are passed one by one.
  setButton(id, g.fill, g.text, g.top, g.bottom, g.left, g.right, g.textHighlighted, g.fillHighlighted, left, top,
            right, bottom, text, length, centred, raised);
}

void setTextButton(int id, const Group& g, int left, int top, int right, int bottom, int variable, bool centred,
                   bool raised) {
  uint8_t text[kButtonTextSize];
  const uint32_t length = variableText(variable, text, sizeof(text));
  setGroupButton(id, g, left, top, right, bottom, text, length, centred, raised);
}

void setGlyphButton(int id, int left, int top, int right, int bottom, uint8_t glyph) {
  const uint8_t text[2] = {glyph, 0};
  setGroupButton(id, sunkenGroup(), left, top, right, bottom, text, 1, true, true);
}

bool isSlotLine(int id) { return id >= 1 && id <= kSlotLines; }

bool contains(const OptionsButton& b, int x, int y) {
  // A left edge of -1 marks an unused entry. The right and bottom edges belong to the button.
  return b.left != -1 && x >= b.left && x <= b.right && y >= b.top && y <= b.bottom;
}

int buttonAt(int x, int y) {
  // The lowest id wins where rectangles overlap. The frames have higher ids than the controls
  // lying on them, so a control is found before its frame; 0 means nothing was hit.
  for (int id = 1; id < kButtonCount; ++id) {
    if (contains(screen().buttons[id], x, y)) return id;
  }
  return 0;
}

// The frames first: everything else lies on them.
void drawAllButtons() {
  drawButton(kOuterFrame, false);
  drawButton(kInnerFrame, false);
  for (int id = 1; id < kButtonCount; ++id) {
    if (id != kOuterFrame && id != kInnerFrame) drawButton(id, isSlotLine(id) && id == screen().selected);
  }
}

// --- pages ---

void clearButtons() {
  // The whole table is reset because buttonAt and drawAllButtons walk all of it: a rectangle left
  // from the previous page would still be drawn and clickable.
  for (int id = 1; id < kButtonCount; ++id) screen().buttons[id] = OptionsButton{};
}

void buildSlotLines() {
  OptionsScreenState& o = screen();
  const int c = o.centre;
  for (int k = 1; k <= kSlotLines; ++k) {
    const uint8_t* text = reinterpret_cast<const uint8_t*>(o.slotLines[k - 1]);
    Group g = sunkenGroup();
    // The lines sit in the list without edges of their own.
    g.top = g.bottom = g.left = g.right = g.fill;
    setGroupButton(k, g, 28, c - 45 + 11 * (k - 1), 200, c - 36 + 11 * (k - 1), text,
                   static_cast<uint32_t>(std::strlen(o.slotLines[k - 1])), false, false);
  }
}

void buildPage(OptionsPage page) {
  OptionsScreenState& o = screen();
  const int c = o.centre;
  o.page = page;
  // Must come before the buttons are set. This function fills the table without drawing; showPage
  // does the painting.
  clearButtons();
  setGroupButton(kOuterFrame, frameGroup(), 20, c - 60, 300, c + 60, nullptr, 0, true, true);
  setGroupButton(kInnerFrame, frameGroup(), 26, c - 47, 202, c + 77, nullptr, 0, true, true);
  setGlyphButton(kPageUp, 206, c - 43, 222, c + 15, kUpGlyph);
  setGlyphButton(kPageDown, 206, c + 18, 222, c + 74, kDownGlyph);
  if (page == kPageMain) {
    const int rows[4] = {c - 23, c - 8, c + 7, c + 22};
    const int texts[4] = {kSaveText, kLoadText, kPlayText, kQuitText};
    // Relies on the ids from kSave to kQuit being consecutive and in the order of the texts; the
    // bars below depend on the ids from kMusicBar to kSpeedBar in the same way.
    for (int i = 0; i < 4; ++i) setTextButton(kSave + i, pushGroup(), 232, rows[i], 292, rows[i] + 12, texts[i], true, true);
    const int barRows[4] = {c - 39, c - 25, c - 11, c + 31};
    for (int i = 0; i < 4; ++i) setGroupButton(kMusicBar + i, sunkenGroup(), 102, barRows[i], 192, barRows[i] + 12, nullptr, 0, true, true);
    setGroupButton(kSubtitlesBox, sunkenGroup(), 102, c + 17, 114, c + 29, nullptr, 0, true, true);
  } else {
    buildSlotLines();
    // The load page has no confirm button, since a click on a line loads it at once; Cancel moves
    // up to take the middle.
    if (page == kPageSave) setTextButton(kConfirm, pushGroup(), 232, c - 8, 292, c + 4, kConfirmText, false, false);
    const int cancelTop = page == kPageSave ? c + 7 : c - 1;
    setTextButton(kCancel, pushGroup(), 232, cancelTop, 292, cancelTop + 12, kCancelText, false, false);
  }
}

void showTitle(int variable) {
  uint8_t text[kButtonTextSize];
  const uint32_t length = variableText(variable, text, sizeof(text));
  drawOptionsTitle(text, length);
}

void showPage(OptionsPage page) {
  buildPage(page);
  drawAllButtons();
  if (page == kPageMain) {
    // The bars have no text after buildPage, so drawAllButtons paints them empty; this fills in
    // their current values and draws them again. The title comes last because the frame would
    // cover it.
    drawOptionsControls();
    showTitle(kMainPageTitle);
  } else {
    showTitle(page == kPageSave ? kSavePageTitle : kLoadPageTitle);
  }
  updateScreen();
}

// --- controls ---

void printLabel(const char* label, int y) {
  uint8_t text[16];
  const uint32_t length = static_cast<uint32_t>(std::min<size_t>(std::strlen(label), sizeof(text) - 1));
  std::memcpy(text, label, length);
  text[length] = 0;
  PrintedText where;
  where.x = 33;
  where.y = y;
  where.charset = kOptionsCharset;
  where.colour = colour(4);
  where.noTextMask = true;
  int endX = 0, endY = 0;
  drawPrintedText(where, text, length, &endX, &endY);
}

void setBar(int id, int knob, bool available) {
  OptionsButton& b = screen().buttons[id];
  // Replaces the bar by a word instead of glyphs. Either way just the button's text changes; the
  // caller has to draw it.
  if (!available) {
    static const char kDisabled[] = "disabled";
    b.length = sizeof(kDisabled) - 1;
    std::memcpy(b.text, kDisabled, sizeof(kDisabled));
    return;
  }
  // The knob is a cell from 0 to 15, so values outside land on the nearest end.
  knob = std::clamp(knob, 0, kBarLength - 1);
  for (int i = 0; i < kBarLength; ++i) b.text[i] = i == knob ? kKnobGlyph : kBarGlyph;
  b.text[kBarLength] = 0;
  b.length = kBarLength;
}

// --- the slot list ---

// "NN. " and what the slot holds, cut to the line's size.
void formatSlotLine(char* line, int slot) {
  char description[savefmt::kDescriptionBytes] = {};
  bool matches = false;
  const bool readable = readSlotDescription(slot, description, &matches);
  description[savefmt::kDescriptionBytes - 1] = 0;
  // An unreadable slot shows its number alone, which confirm takes for an empty name until
  // something is typed.
  const char* rest = !readable ? "" : matches ? description : "WARNING... old savegame";
  // The number is padded to two places, so slot 7 gives " 7. " and the prefix is four characters,
  // as typeKey and confirm expect.
  size_t length = static_cast<size_t>(std::max(0, std::snprintf(line, kSlotLineSize, "%2d. ", slot)));
  length = std::min<size_t>(length, kSlotLineSize - 1);
  for (const char* c = rest; *c && length < kSlotLineSize - 1; ++c) line[length++] = *c;
  line[length] = 0;
}

void redrawSlotLine(int line) {
  // The buttons hold copies of the line texts, so they are refreshed first; then the one changed
  // line is painted.
  buildSlotLines();
  drawButton(line, line == screen().selected);
  updateScreen();
}

// --- actions ---

void select(int line) {
  OptionsScreenState& o = screen();
  const int old = o.selected;
  // Set before the old line is redrawn: drawButton puts the typing mark on the selected line, and
  // the old one must lose it.
  o.selected = line;
  if (old != 0 && old != line) drawButton(old, false);
  drawButton(line, true);
  updateScreen();
}

// Waits n engine ticks (leaving early on the quit flag or outside a job).
void waitEngineTicks(int ticks) {
  const uint32_t start = vraskState().tickCounter;
  // The quit flag and a host that cannot yield are checked on each round, so the wait cannot hang
  // when no tick will come.
  while (vraskState().tickCounter - start < static_cast<uint32_t>(ticks) && !vraskState().quit && hostCanYield()) {
    hostWaitTick();
  }
}

void showFormattedTitle(int variable, const char* value) {
  uint8_t format[kButtonTextSize];
  const uint32_t length = variableText(variable, format, sizeof(format));
  uint8_t text[kButtonTextSize];
  // formatTitle fills text while the arguments are evaluated, before drawOptionsTitle reads it.
  drawOptionsTitle(text, formatTitle(format, length, value, text, sizeof(text)));
  updateScreen();
}

void showPlainTitle(int variable) {
  showTitle(variable);
  updateScreen();
}

// Saves or loads the selected line; true when the screen is to close.
bool confirm(int* result) {
  OptionsScreenState& o = screen();
  // With no line selected, the save page shows the title for an empty name and the load page does
  // nothing. *result is written just before a return of true.
  if (o.selected < 1 || o.selected > kSelectableLines) {
    if (o.page == kPageSave) showPlainTitle(kEmptyNameTitle);
    return false;
  }
  const char* line = o.slotLines[o.selected - 1];
  const int slot = o.firstSlot + o.selected;
  if (o.page == kPageSave) {
    // Skips the number; a line of four characters or fewer has no name, and saving is refused.
    const char* name = std::strlen(line) > kPagePrefix ? line + kPagePrefix : "";
    if (*name == 0) {
      showPlainTitle(kEmptyNameTitle);
      return false;
    }
    // Shown before the work starts, so the player sees the title while the slot is being written.
    showFormattedTitle(kSavingTitle, name);
    setSaveDescription(name);
    if (saveGameSlot(slot)) {
      *result = kResultSaved;
      return true;
    }
    showPlainTitle(kSaveFailedTitle);
    return false;
  }
  // Loading puts the whole line into the title, number included.
  showFormattedTitle(kLoadingTitle, line);
  if (loadGameSlot(slot)) {
    *result = kResultLoaded;
    return true;
  }
  showPlainTitle(kLoadFailedTitle);
  return false;
}

void page(int direction, bool jump) {
  OptionsScreenState& o = screen();
  if (jump) {
    // A jump goes to either end of the list. Otherwise the page moves by nine and is clamped; 90
    // is a multiple of nine, so steps from 0 land on it exactly.
    o.firstSlot = direction < 0 ? 0 : kLastFirstSlot;
  } else {
    o.firstSlot = std::clamp(o.firstSlot + direction * kPageStep, 0, kLastFirstSlot);
  }
  // The selection is a line number, which would name a different slot after paging. Rebuilding the
  // list also discards a name typed but not saved.
  o.selected = 0;
  buildSlotList();
  // The arrows exist on the main page too; there the list changes in memory and nothing is drawn,
  // because that page has no slot lines.
  if (o.page != kPageMain) {
    buildSlotLines();
    for (int line = 1; line <= kSlotLines; ++line) drawButton(line, false);
    updateScreen();
  }
}

// Maps the bar's columns to a volume: x = 105 gives 0, 148 gives 43 * 128 / 87 = 63, and the right
// edge 192 gives 128, clamped to 127.
int barVolume(int x) { return std::clamp((x - 105) * 128 / 87, 0, 127); }

// Acts on a button; true when the screen is to close with *result.
bool act(int id, int x, bool jump, int* result) {
  OptionsScreenState& o = screen();
  switch (id) {
    case kSave:
    case kLoad:
      o.selected = 0;
      // The list has to be ready before showPage, which copies it into the buttons.
      buildSlotList();
      showPage(id == kSave ? kPageSave : kPageLoad);
      return false;
    case kPlay:
      *result = kResultPlay;
      return true;
    case kQuit:
      askQuit();
      return false;
    case kConfirm: return confirm(result);
    case kCancel:
      o.selected = 0;
      showPage(kPageMain);
      return false;
    case kPageUp:
    case kPageDown: page(id == kPageUp ? -1 : 1, jump); return false;
    case kRefreshList:
      buildSlotList();
      return false;
    case kMusicBar: setSoundVolume(3, barVolume(x)); break;
    case kVoiceBar: setSoundVolume(2, barVolume(x)); break;
    case kEffectsBar: setSoundVolume(1, barVolume(x)); break;
    // The left end is slow: x = 102 gives delay 9, 111 gives 8, and from 183 on it is 0.
    case kSpeedBar: writeVariable(kDelayPerCharVariable, std::clamp(9 - (x - 102) / 9, 0, 9)); break;
    // Any text mode, 2 included, turns to 0, and 0 turns to 1.
    case kSubtitlesBox: writeVariable(kSubtitlesVariable, readVariable(kSubtitlesVariable) != 0 ? 0 : 1); break;
    default: return false;
  }
  // Reached by the bars and the box alone. The controls are all redrawn because the box also
  // enables or disables the speed bar.
  drawOptionsControls();
  updateScreen();
  return false;
}

// A click or Enter on the button under the mouse; true when the screen closes.
bool press(bool leftClick, int* result) {
  OptionsScreenState& o = screen();
  const int x = inputState().mouseX;
  const int y = inputState().mouseY;
  const int id = buttonAt(x, y);
  if (id == 0 || id == kOuterFrame || id == kInnerFrame) return false;
  if (o.page != kPageMain && id <= kSelectableLines) {
    select(id);
    // On the load page choosing a line confirms it at once; on the save page it is selected for
    // typing.
    return o.page == kPageLoad ? act(kConfirm, x, false, result) : false;
  }
  drawButton(id, true);
  updateScreen();
  // Keeps the button highlighted for a moment before acting, since the action may replace the page
  // or close the screen.
  waitEngineTicks(kHighlightTicks);
  drawButton(id, false);
  updateScreen();
  // Anything but the first click makes the page arrows jump to the end of the list.
  return act(id, x, !leftClick, result);
}

void typeKey(int key) {
  OptionsScreenState& o = screen();
  // Needs a selected line, which runLoop checks. The edit goes straight into slotLines, where
  // confirm reads the name.
  char* line = o.slotLines[o.selected - 1];
  const size_t length = std::strlen(line);
  if (key >= 32 && key <= 122) {
    if (length >= kLongestSlotLine) return;
    line[length] = static_cast<char>(key);
    line[length + 1] = 0;
  } else if (key == kKeyBackspace) {
    // The number prefix cannot be deleted; confirm relies on it to find the start of the name.
    if (length <= kPagePrefix) return;
    line[length - 1] = 0;
  } else {
    return;
  }
  redrawSlotLine(o.selected);
}

int runLoop() {
  OptionsScreenState& o = screen();
  int result = kResultPlay;
  for (;;) {
    int key = 0;
    uint16_t click = 0;
    for (;;) {
      key = pollInput(true);
      click = inputState().clickEvent;
      if (key != 0 || click != 0 || vraskState().quit) break;
      // Without a host that can yield, no new input could arrive while waiting, so the screen
      // closes as if Play had been chosen.
      if (!hostCanYield()) return kResultPlay;
      hostWaitTick();
    }
    if (vraskState().quit) return kResultPlay;
    // Enter acts on whatever lies under the mouse and is tested before typing, so it also works
    // while a name is being edited.
    if (click != 0 || key == kKeyEnter) {
      if (press(click == kClickFirst, &result)) return result;
    } else if (o.page == kPageSave && o.selected != 0) {
      typeKey(key);
    } else if (key == kKeyEscape && o.page == kPageMain) {
      return kResultPlay;
    }
  }
}

void startScriptWith(int variable, int first) {
  const int script = readVariable(variable);
  // A variable of 0 means no script is to run. Otherwise the first argument is 0 on opening and
  // the result on closing, with the rest zero.
  if (script == 0) return;
  int16_t args[kStartArgCount] = {};
  args[0] = static_cast<int16_t>(first);
  startScript(script, 0, 0, args);
}

}  // namespace

// --- buttons ---

void setButton(int id, int fill, int textColour, int edgeTop, int edgeBottom, int edgeLeft, int edgeRight,
               int textHighlighted, int fillHighlighted, int left, int top, int right, int bottom,
               const uint8_t* text, uint32_t length, bool centred, bool raised) {
  if (id < 0 || id >= kButtonCount) return;
  OptionsButton& b = screen().buttons[id];
  b.left = left;
  b.top = top;
  // A negative right or bottom is a size, not a position: left 20 and right -100 give 20 + 100 =
  // 120.
  b.right = right < 0 ? left - right : right;
  b.bottom = bottom < 0 ? top - bottom : bottom;
  b.fill = static_cast<uint8_t>(fill);
  b.textColour = static_cast<uint8_t>(textColour);
  b.edgeTop = static_cast<uint8_t>(edgeTop);
  b.edgeBottom = static_cast<uint8_t>(edgeBottom);
  b.edgeLeft = static_cast<uint8_t>(edgeLeft);
  b.edgeRight = static_cast<uint8_t>(edgeRight);
  b.textHighlighted = static_cast<uint8_t>(textHighlighted);
  b.fillHighlighted = static_cast<uint8_t>(fillHighlighted);
  b.centred = centred;
  b.raised = raised;
  // No text means an empty button; longer text is cut to leave room for the terminator.
  b.length = text ? std::min<uint32_t>(length, kButtonTextSize - 1) : 0;
  if (b.length > 0) std::memcpy(b.text, text, b.length);
  b.text[b.length] = 0;
}

void drawButton(int id, bool highlighted, int charset) {
  if (id < 0 || id >= kButtonCount) return;
  const OptionsButton& b = screen().buttons[id];
  if (b.left == -1) return;
  drawBox(b.left, b.top, b.right, b.bottom, highlighted ? b.fillHighlighted : b.fill);
  // A raised button gets two nested rings of edges, any other a single one. They go over the fill
  // and under the text.
  for (int inset = 0; inset <= (b.raised ? 1 : 0); ++inset) {
    const int l = b.left + inset, t = b.top + inset, r = b.right - inset, bo = b.bottom - inset;
    drawBox(l, t, r, t, b.edgeTop);
    drawBox(l, bo, r, bo, b.edgeBottom);
    drawBox(l, t, l, bo, b.edgeLeft);
    drawBox(r, t, r, bo, b.edgeRight);
  }
  // A button without text is finished here, except the selected line of the save page, which still
  // needs its typing mark.
  if (b.length == 0 && !(screen().page == kPageSave && isSlotLine(id) && id == screen().selected)) return;
  // One byte more than a button's text, because a full text can gain the underscore and still
  // needs its terminator.
  uint8_t text[kButtonTextSize + 1];
  uint32_t length = b.length;
  std::memcpy(text, b.text, length);
  if (screen().open && screen().page == kPageSave && isSlotLine(id) && id == screen().selected) text[length++] = '_';
  text[length] = 0;
  // Text is placed three rows above the vertical middle: top 10 and bottom 22 give row 13. Centred
  // text is given its middle column, other text starts two columns inside the left edge.
  PrintedText where;
  where.x = b.centred ? (b.left + b.right) / 2 : b.left + 2;
  where.y = (b.top + b.bottom) / 2 - 3;
  where.charset = charset;
  where.colour = highlighted ? b.textHighlighted : b.textColour;
  where.rightMargin = b.right;
  where.centred = b.centred;
  where.noTextMask = true;
  int endX = 0, endY = 0;
  drawPrintedText(where, text, length, &endX, &endY);
}

// --- the screen ---

int interfaceColour(int element) {
  // Read without the variable range check: the error screen asks for its
  // colours too, also when the engine failed before its tables existed.
  const uint8_t* variables = vraskState().tables.variables;
  // Variables are two bytes each, so the block must reach past entry 110, that is 222 bytes,
  // before it is read. Every failure in this function yields colour 0.
  if (!variables || 2 * (kColoursVariable + 1) > RMEM_sizeof(variables)) return 0;
  const int number = static_cast<int16_t>(qon::LoadLE16(variables + 2 * kColoursVariable));
  if (number <= 0 || element < 0 || !isGlobLoaded(kResArray, number)) return 0;
  const uint8_t* array = getGlob(kResArray, number);
  const uint32_t size = getGlobSize(kResArray, number);
  if (size < 12) return 0;
  const bool bytes = qon::LoadLE32(array) == kArrayKindByte;
  // Elements follow a 12-byte header whose first word tells their size: element 13 lies at 12 + 26
  // = 38 in a word array and at 25 in a byte array.
  const uint32_t at = 12 + static_cast<uint32_t>(element) * (bytes ? 1 : 2);
  if (at + (bytes ? 1 : 2) > size) return 0;
  return bytes ? array[at] : static_cast<int16_t>(qon::LoadLE16(array + at));
}

// The last argument is the highest index, 44; the colour set reads elements up to 24.
void defineOptionsArray() { defineVariableArray(kColoursVariable, kArrayKindWord, 0, kOptionsArrayWords - 1); }

bool optionsScreenOpen() { return screen().open; }

void drawOptionsTitle(const uint8_t* text, uint32_t length) {
  const int c = screen().centre;
  // Painting the strip in the frame's fill colour wipes the previous title. Its middle column is
  // 160, where the new one is centred.
  drawBox(22, c - 56, 298, c - 48, colour(18));
  uint8_t copy[kButtonTextSize];
  length = std::min<uint32_t>(length, kButtonTextSize - 1);
  std::memcpy(copy, text, length);
  copy[length] = 0;
  int x = 160;
  int y = c - 56;
  PositionedTextRequest request;
  request.length = std::min<uint32_t>(length, kHandOffTextSize - 1);
  std::memcpy(request.text, copy, request.length);
  request.x = static_cast<int16_t>(x);
  request.y = static_cast<int16_t>(y);
  request.charset = kOptionsCharset;
  request.colour = static_cast<uint8_t>(colour(4));
  request.slot = 1;
  request.centred = 1;
  // The hook gets the position as laid out; adjustRoom68Text may then move x and y, which affects
  // the drawn text alone.
  addPositionedTextHook(request);
  adjustRoom68Text(kOptionsCharset, static_cast<int>(length), &x, &y);
  PrintedText where;
  where.x = x;
  where.y = y;
  where.charset = kOptionsCharset;
  where.colour = colour(4);
  where.centred = true;
  where.noTextMask = true;
  int endX = 0, endY = 0;
  drawPrintedText(where, copy, length, &endX, &endY);
}

void drawOptionsControls() {
  OptionsScreenState& o = screen();
  if (o.page != kPageMain) return;
  const int c = o.centre;
  // Volumes 0 to 127 divided by 8 give knob cells 0 to 15.
  setBar(kMusicBar, getSoundVolume(3) / 8, soundMusicAvailable());
  setBar(kVoiceBar, getSoundVolume(2) / 8, soundVoiceAvailable());
  setBar(kEffectsBar, getSoundVolume(1) / 8, true);
  const int speed = std::clamp(readVariable(kDelayPerCharVariable), 0, 9);
  // A smaller delay moves the knob right: 0 gives cell 15, 4 gives 15 - 60 / 9 = 9, and 9 gives
  // cell 0. With text off the bar reads "disabled".
  setBar(kSpeedBar, 15 - speed * 15 / 9, readVariable(kSubtitlesVariable) != 0);
  OptionsButton& box = o.buttons[kSubtitlesBox];
  box.text[0] = readVariable(kSubtitlesVariable) != 0 ? 'x' : ' ';
  box.text[1] = 0;
  box.length = 1;
  for (int id = kMusicBar; id <= kSubtitlesBox; ++id) drawButton(id, false);
  printLabel("Music", c - 36);
  printLabel("Voice", c - 22);
  printLabel("Sfx", c - 8);
  printLabel("Display Text", c + 19);
  printLabel("Text Speed", c + 34);
  drawBox(28, c + 8, 98, c + 8, colour(5));
}

void buildSlotList() {
  OptionsScreenState& o = screen();
  for (int k = 1; k <= kSlotLines; ++k) formatSlotLine(o.slotLines[k - 1], o.firstSlot + k);
}

void runOptionsScreen() {
  OptionsScreenState& o = screen();
  ScriptState& s = st();
  // Set before the opening script starts, so optionsScreenOpen() is already true for it.
  o.open = true;
  VirtualScreenState& v = virtualScreens();
  // Remembered before setShake(-1) so that the flag can be put back at the end.
  const bool shaking = v.shaking;
  setShake(-1);
  startScriptWith(kOpenScriptVariable, 0);
  // Read after the opening script has been started, so colours it puts into the array by then are
  // used. They are kept for as long as the screen is open.
  for (int i = 0; i < kOptionsColours; ++i) o.colours[i] = static_cast<uint8_t>(interfaceColour(kColourElements[i]));
  const VirtScreen& main = virtualScreens().screens[kMainScreen];
  // The layout is relative to the middle of the main screen: topline 16 and height 144 would give
  // 88.
  o.centre = main.topline + main.height / 2;
  o.page = kPageMain;
  o.selected = 0;
  buildSlotList();
  showPage(kPageMain);
  useDefaultCursor();
  // Saved after the opening script was started, so cursor and input changes it has made by then
  // are what comes back on closing.
  const int cursorCounter = s.cursorCounter, inputCounter = s.inputCounter;
  const bool cursorOn = s.cursorOn, userInputOn = s.userInputOn;
  s.cursorCounter = 1;
  s.inputCounter = 1;
  s.cursorOn = true;
  s.userInputOn = true;
  // Put back after the loop, so the time spent in the screen does not show in the tick counter.
  const uint32_t ticks = vraskState().tickCounter;

  const int result = runLoop();

  // Drops the click or key that closed the screen, so it is not taken as input afterwards.
  clearInput();
  restoreCursor();
  s.cursorCounter = cursorCounter;
  s.inputCounter = inputCounter;
  s.cursorOn = cursorOn;
  s.userInputOn = userInputOn;
  vraskState().tickCounter = ticks;
  v.shaking = shaking;
  s.refreshRequest = true;
  // Cleared before the closing script starts, which therefore finds the screen closed.
  o.open = false;
  startScriptWith(kCloseScriptVariable, result);
}

}  // namespace vrask
