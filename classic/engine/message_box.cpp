/*
 * Draws a bordered text box over the game screen, waits on it and puts the screen back, and builds
 * the quit, restart and pause prompts and the error screen on top of that. The callers all end in
 * showMessageBoxText, which pauses sound, remembers cursor and shake, saves the covered rows,
 * draws button 0 and then waits according to its wait argument. closeMessageBox undoes these
 * steps, and a box shown with wait 0 stays up until it is called. The shared DialogState records
 * what is open or saved, so nested boxes neither save twice nor overwrite the remembered state.
 */
#include "classic/engine/message_box.h"

#include <algorithm>
#include <cstring>

#include "classic/engine/fatal_error.h"
#include "classic/engine/input_polling.h"
#include "classic/engine/main_loop.h"
#include "classic/engine/options_screen.h"
#include "classic/engine/resource_memory.h"
#include "classic/engine/text_expansion.h"
#include "classic/engine/text_measure.h"
#include "classic/engine/vrask_state.h"
#include "classic/graphics/strip_codecs.h"
#include "classic/graphics/virtual_screens.h"
#include "classic/host/host_hooks.h"
#include "classic/sound/sound_ops.h"
#include "runtime/debug_log.h"

namespace vrask {

// Sections: waits, the saved area, the box, questions.

namespace {

constexpr int kBoxButton = 0;
constexpr int kBoxTop = 80;
constexpr int kBoxHeight = -12;          // the bottom edge 12 rows below the top
// Rows 80 to 92 with both edges counted, one more than the 12 rows between them.
constexpr int kBoxRows = 13;
constexpr int kMinimumWidth = 100;
constexpr int kFirstBoxColour = 25;      // kind k uses elements 6k + 25 .. 6k + 30
constexpr int kQuitTextVariable = 95;
constexpr int kRestartTextVariable = 94;
constexpr int kPauseTextVariable = 93;
constexpr int kQuestionLength = 80;
constexpr int kCtrlC = 3;
constexpr int kBoxCharset = 1;

DialogState& dialogs() { return vraskState().dialogs; }

bool boxCharsetResident() { return isGlobLoaded(kResCharset, kBoxCharset); }

// The screen rows under the box go to buffer 4 the first time a box opens.
void saveArea() {
  DialogState& d = dialogs();
  if (d.areaSaved) return;
  const int screen = findVirtScreen(kBoxTop);
  // The overlay screen is left out because its own buffer is the one that holds the saved copy.
  if (screen < 0 || screen == kOverlayScreen) return;
  const VirtScreen& vs = virtualScreens().screens[screen];
  const int row = kBoxTop - vs.topline;
  const int rows = std::min(kBoxRows, static_cast<int>(vs.height) - row);
  static const int kBuffers[kVirtScreenCount] = {kMainBuffer, kTextBuffer, kVerbBuffer, kOverlayBuffer};
  const uint8_t* pixels = getGlob(kResBuffer, kBuffers[screen]);
  const uint32_t pixelsSize = pixels ? getGlobSize(kResBuffer, kBuffers[screen]) : 0;
  uint8_t* saved = getGlob(kResBuffer, kOverlayBuffer);
  const uint32_t savedSize = saved ? getGlobSize(kResBuffer, kOverlayBuffer) : 0;
  // Asked again: the second getGlob may have moved the first block.
  pixels = getGlob(kResBuffer, kBuffers[screen]);
  const size_t bytes = static_cast<size_t>(rows) * kBufferPitch;
  const size_t from = static_cast<size_t>(row) * kBufferPitch + vs.xstart;
  // On any misfit areaSaved stays false, so the box still draws but closing it restores nothing.
  if (rows <= 0 || !pixels || !saved || bytes > savedSize || from + bytes > pixelsSize) return;
  std::memcpy(saved, pixels + from, bytes);
  d.areaSaved = true;
  d.savedAreaScreen = screen;
  d.savedAreaRow = row;
  d.savedAreaRows = rows;
}

void restoreArea() {
  DialogState& d = dialogs();
  if (!d.areaSaved) return;
  // Cleared before the checks below, so a copy that can no longer be put back is dropped and the
  // next box saves afresh.
  d.areaSaved = false;
  const int screen = d.savedAreaScreen;
  const VirtScreen& vs = virtualScreens().screens[screen];
  static const int kBuffers[kVirtScreenCount] = {kMainBuffer, kTextBuffer, kVerbBuffer, kOverlayBuffer};
  const uint8_t* saved = getGlob(kResBuffer, kOverlayBuffer);
  uint8_t* pixels = getGlob(kResBuffer, kBuffers[screen]);
  // Asked again for the same reason as in saveArea: fetching the pixel buffer may have moved the
  // saved block.
  saved = getGlob(kResBuffer, kOverlayBuffer);
  const size_t bytes = static_cast<size_t>(d.savedAreaRows) * kBufferPitch;
  const size_t to = static_cast<size_t>(d.savedAreaRow) * kBufferPitch + vs.xstart;
  if (!saved || !pixels || bytes > getGlobSize(kResBuffer, kOverlayBuffer) ||
      to + bytes > getGlobSize(kResBuffer, kBuffers[screen])) {
    return;
  }
  std::memcpy(pixels + to, saved, bytes);
  markDirtyRect(screen, 0, 319, d.savedAreaRow, d.savedAreaRow + d.savedAreaRows, 0);
}

// The question's text without its last character, which is the answer key.
int questionText(int variable, uint8_t* text, uint32_t* length) {
  // For "Quit? Y" this gives the text "Quit? " with length 6 and returns 'Y'. The caller's buffer
  // needs kQuestionLength + 1 bytes. A missing or empty array gives an empty text and answer 0,
  // which confirms refuses for every key.
  uint32_t size = 0;
  const uint8_t* array = stringArrayText(variable, &size);
  *length = 0;
  text[0] = 0;
  if (!array) return 0;
  const uint32_t all = engineTextLength(array, size);
  if (all == 0) return 0;
  const int answer = array[all - 1];
  *length = std::min<uint32_t>(all - 1, kQuestionLength);
  std::memcpy(text, array, *length);
  text[*length] = 0;
  return answer;
}

// Adding 32 turns an ASCII capital into its small letter, so an answer of 'Y' (89) also accepts
// 'y' (121). An answer stored in lower case does not accept the capital.
bool confirms(int key, int answer) { return answer != 0 && (key == answer || key == answer + 32); }

}  // namespace

// --- waits ---

int waitKey() {
  inputState().pendingInput = 0;
  for (;;) {
    const int key = pollInput(true);
    if (key != 0) return key;
    // Tested after the poll, so a key that is already there is still returned. Where the job
    // cannot yield, the loop would otherwise spin forever.
    if (vraskState().quit || !hostCanYield()) return 0;
    hostWaitTick();
  }
}

int waitTicks(int n) {
  inputState().pendingInput = 0;
  if (dialogs().noWait) return 0;
  const uint32_t start = vraskState().tickCounter;
  for (;;) {
    const int key = pollInput(true);
    if (key != 0) return key;
    // One unit of n is four ticks, so n = 60 waits 240. The unsigned difference stays right even
    // when tickCounter wraps round during the wait.
    if (vraskState().tickCounter - start >= static_cast<uint32_t>(4 * n)) return 0;
    if (vraskState().quit || !hostCanYield()) return 0;
    hostWaitTick();
  }
}

// --- the box ---

int showMessageBox(const char* text, int kind, int wait) {
  const uint32_t length = static_cast<uint32_t>(std::strlen(text));
  return showMessageBoxText(reinterpret_cast<const uint8_t*>(text), length, kind, wait, kBoxCharset);
}

int showMessageBoxText(const uint8_t* text, uint32_t length, int kind, int wait, int charset) {
  DialogState& d = dialogs();
  pauseSound();
  char line[kButtonTextSize];
  // Longer text is cut to leave room for the closing zero; the input itself is read by length and
  // needs no terminator.
  const uint32_t shown = std::min<uint32_t>(length, kButtonTextSize - 1);
  std::memcpy(line, text, shown);
  line[shown] = 0;
  // Without the charset the text can be neither measured nor drawn, so it goes to the debug log.
  // This path waits for a key whatever wait says, and returns 0 rather than the key.
  if (!boxCharsetResident()) {
    qon::DebugLog("%s\n", line);
    waitKey();
    return 0;
  }
  VirtualScreenState& v = virtualScreens();
  // Only the first box records these. A second one drawn over it would record the cursor already
  // hidden and the shake already stopped, and closing would then keep them that way.
  if (!d.boxOpen) {
    d.rememberedShake = v.shaking ? 1 : 0;
    d.rememberedCursorVisible = hostClassicCursorVisible();
    d.boxOpen = true;
  }
  setShake(-1);
  hostSetClassicCursorVisible(0);

  uint8_t measured[kButtonTextSize];
  std::memcpy(measured, text, shown);
  measured[shown] = 0;
  const int width = std::max(kMinimumWidth, stringWidth(3, measured, shown, 0, charset));
  // A box wider than the screen is cut at its edges.
  const int left = std::max(0, 156 - width / 2);
  // The box is centred on column 160 with 4 pixels of margin a side: a width of 100 gives 106 to
  // 214, and 121 gives 96 to 224.
  const int right = std::min(319, 164 + width / 2);
  saveArea();
  int colours[6];
  const int kindIndex = std::clamp(kind, 0, 2);
  // Error boxes (kind 1) use elements 31 to 36, system messages (kind 2) 37 to 42.
  for (int i = 0; i < 6; ++i) colours[i] = interfaceColour(6 * kindIndex + kFirstBoxColour + i);
  setButton(kBoxButton, colours[0], colours[1], colours[2], colours[3], colours[4], colours[5], colours[1], colours[0],
            left, kBoxTop, right, kBoxHeight, text, shown, true, false);
  // The box's text leaves the printer's text area and mask as they were.
  const bool maskActive = v.textMaskActive;
  const int textLeft = v.textLeft, textTop = v.textTop, textRight = v.textRight, textBottom = v.textBottom;
  drawButton(kBoxButton, false, charset);
  v.textMaskActive = maskActive;
  v.textLeft = textLeft;
  v.textTop = textTop;
  v.textRight = textRight;
  v.textBottom = textBottom;
  hostDebugPrint(kind == kBoxError ? kErrorPrefix : "[TREMK]", line);
  // The waits below run no engine pass, so the finished box has to be brought to the screen here.
  updateScreen();

  int key = 0;
  int result = 0;
  if (wait == kWaitForKey) {
    key = waitKey();
    closeMessageBox();
    result = key;
  } else if (wait > 0) {
    // This key only ends the wait early and is checked for Ctrl+C; the caller still gets 0.
    key = waitTicks(wait);
    closeMessageBox();
  }
  // Not from the error screen: a quit there would end the engine as if nothing had failed.
  if (key == kCtrlC && !d.showingError) askQuit();
  return result;
}

// Each step checks its own flag, so calling this with no box open restores no pixels, shake or
// cursor. Sound stays paused while the options screen is open.
void closeMessageBox() {
  DialogState& d = dialogs();
  if (boxCharsetResident() && d.areaSaved) {
    restoreArea();
    updateScreen();
  }
  if (d.boxOpen) {
    virtualScreens().shaking = d.rememberedShake != 0;
    hostSetClassicCursorVisible(d.rememberedCursorVisible);
    d.boxOpen = false;
  }
  if (!optionsScreenOpen()) resumeSound();
}

// --- questions ---

void askQuit() {
  DialogState& d = dialogs();
  // Keeps a second request from stacking another question on the one being answered.
  if (d.askingQuit) return;
  d.askingQuit = true;
  uint8_t text[kQuestionLength + 1];
  uint32_t length = 0;
  const int answer = questionText(kQuitTextVariable, text, &length);
  // Wait 0 leaves the box up and returns at once, so the key is read here and a Ctrl+C does not
  // come back into askQuit.
  showMessageBoxText(text, length, kBoxMessage, 0, kBoxCharset);
  const int key = waitKey();
  if (confirms(key, answer)) {
    vraskState().quit = true;
    quitEngine();
  }
  closeMessageBox();
  d.askingQuit = false;
}

void askRestart(bool ask) {
  if (ask) {
    uint8_t text[kQuestionLength + 1];
    uint32_t length = 0;
    const int answer = questionText(kRestartTextVariable, text, &length);
    // The box is already closed when the key comes back, which matters because restartGame does
    // not return.
    const int key = showMessageBoxText(text, length, kBoxMessage, kWaitForKey, kBoxCharset);
    if (!confirms(key, answer)) return;
  }
  restartGame();
}

void showPause() {
  uint32_t size = 0;
  const uint8_t* text = stringArrayText(kPauseTextVariable, &size);
  uint8_t copy[kButtonTextSize] = {};
  const uint32_t length = text ? std::min<uint32_t>(engineTextLength(text, size), kButtonTextSize - 1) : 0;
  // The text is copied out first because drawing the box fetches other blocks, which may move the
  // array. Without a text the zeroed copy shows an empty box.
  if (text) std::memcpy(copy, text, length);
  hostSetClassicCursorVisible(0);
  showMessageBoxText(copy, length, kBoxMessage, kWaitForKey, kBoxCharset);
  // Drops the ticks counted while the pause box was up.
  vraskState().tickCounter = 0;
}

int showEngineMessage(const char* text, int kind, int wait) {
  DialogState& d = dialogs();
  // A fault while the error screen is drawn must not draw it again.
  if (d.showingError) {
    hostDebugPrint(kind == kBoxError ? kErrorPrefix : "[TREMK]", text);
    return 0;
  }
  // Stays set through the whole wait, which is also what keeps showMessageBoxText from asking the
  // quit question on Ctrl+C.
  if (kind == kBoxError) d.showingError = true;
  const int key = showMessageBox(text, kind, wait);
  if (kind == kBoxError) d.showingError = false;
  return key;
}

}  // namespace vrask
