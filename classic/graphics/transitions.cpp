/*
 * Hides or reveals a picture by bringing the main screen's buffer to the host a piece at a time,
 * waiting on the host between steps. transitionOut blackens the buffer before an effect,
 * transitionIn works on the picture it finds there, and both share the effect routines and pause
 * shaking around them. Box wipes and the dissolve upload parts of the buffer directly; scrolls and
 * columns rework hostCopy, a copy of the host's picture, and send it whole. Box wipes report their
 * areas through the transition record, scrolls their remaining distance through the wipe offsets.
 */
#include "classic/graphics/transitions.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "classic/engine/resource_memory.h"
#include "classic/engine/script_state.h"
#include "classic/engine/variables.h"
#include "classic/engine/vrask_state.h"
#include "classic/graphics/camera_ops.h"
#include "classic/graphics/palette.h"
#include "classic/graphics/screen_ops.h"
#include "classic/graphics/transition_record.h"
#include "classic/graphics/virtual_screens.h"
#include "classic/host/classic_screen.h"
#include "classic/host/host_hooks.h"
#include "classic/host/message_hooks.h"
#include "runtime/random.h"

namespace vrask {

// Sections: main-screen access, box wipes, dissolve, scrolls, columns, the
// generator, the entry points.

namespace {

constexpr int kStrips = kVisibleStrips;
constexpr int kStripWidth = 8;
constexpr int kDissolveBlocks = 50;
constexpr int kDissolveVariable = 118;

VirtScreen& mainScreen() { return virtualScreens().screens[kMainScreen]; }
int mainHeight() { return mainScreen().height; }

// Byte offset of visible row y, column x of the main screen's pixel buffer, or
// -1 when that pixel (and the width after it) is not inside the buffer.
int64_t visibleOffset(int y, int x, int width) {
  if (!isGlobLoaded(kResBuffer, kMainBuffer)) return -1;
  const uint64_t size = getGlobSize(kResBuffer, kMainBuffer);
  const int64_t at = static_cast<int64_t>(y) * kClassicWidth + mainScreen().xstart + x;
  // Negative coordinates are refused separately because the sum could still land inside the
  // buffer: with xstart 0, row 1 and column -5 give 315, a pixel of row 0.
  if (y < 0 || x < 0 || at < 0 || static_cast<uint64_t>(at) + static_cast<uint64_t>(width) > size) return -1;
  return at;
}

// Sends visible strips s0..s1, rows top..bottom of the main screen to the host.
void uploadArea(int s0, int s1, int top, int bottom) {
  s0 = std::max(s0, 0);
  s1 = std::min(s1, kStrips - 1);
  top = std::max(top, 0);
  bottom = std::min(bottom, mainHeight());
  if (s1 < s0 || bottom <= top) return;
  const int width = (s1 - s0 + 1) * kStripWidth;
  // Checking the first and last row is enough, since the rows between them have offsets between
  // these two.
  const int64_t first = visibleOffset(top, s0 * kStripWidth, width);
  const int64_t last = visibleOffset(bottom - 1, s0 * kStripWidth, width);
  if (first < 0 || last < 0) return;
  copyToClassicScreen(getGlob(kResBuffer, kMainBuffer) + first, static_cast<int16_t>(width),
                      static_cast<int16_t>(bottom - top), kClassicWidth, static_cast<int16_t>(s0 * kStripWidth),
                      static_cast<int16_t>(mainScreen().topline + top));
}

// The new picture's pixel at visible row y, column x; 0 outside the buffer.
uint8_t newPixel(int y, int x) {
  const int64_t at = visibleOffset(y, x, 1);
  return at < 0 ? 0 : getGlob(kResBuffer, kMainBuffer)[at];
}

// Extends a strip's dirty range to take in these rows, bottom exclusive. Rows are clamped here but
// the strip is not, so callers must keep it within 0 to 39.
void widenStripRows(int strip, int top, int bottom) {
  VirtScreen& vs = mainScreen();
  top = std::clamp(top, 0, static_cast<int>(vs.height));
  bottom = std::clamp(bottom, 0, static_cast<int>(vs.height));
  if (bottom <= top) return;
  vs.tdirty[strip] = static_cast<uint8_t>(std::min(top, static_cast<int>(vs.tdirty[strip])));
  vs.bdirty[strip] = static_cast<uint8_t>(std::max(bottom, static_cast<int>(vs.bdirty[strip])));
}

// An empty range is stored as top = height, bottom = 0, so the min and max in widenStripRows adopt
// the first marked rows exactly: at height 200, marking 8 to 16 gives 8 and 16.
void makeMainScreenClean() {
  VirtScreen& vs = mainScreen();
  for (int t = 0; t < kStrips; ++t) {
    vs.tdirty[t] = static_cast<uint8_t>(vs.height);
    vs.bdirty[t] = 0;
  }
}

void clearVisibleMainScreen() {
  const int height = mainHeight();
  for (int y = 0; y < height; ++y) {
    const int64_t at = visibleOffset(y, 0, kClassicWidth);
    if (at >= 0) std::memset(getGlob(kResBuffer, kMainBuffer) + at, 0, kClassicWidth);
  }
}

int pendingFlag() { return vraskState().room.transitionPending ? 1 : 0; }

// Ends the pause made by setShake(-1); this relies on shakeRequested keeping its value during the
// pause.
void restoreShake() { setShake(virtualScreens().shakeRequested ? 1 : 0); }

// ---------------------------------------------------------------------------
// Box wipes

struct BoxWipeTable {
  int start[16];
  int delta[16];
  int steps;
};

// Four segments (x1, y1, x2, y2): x in strips, y in 8-row blocks; 24 stands
// for the last block row of the main screen.
constexpr BoxWipeTable kBoxWipes[3] = {
    {{0, 0, 39, 0, 39, 0, 39, 24, 0, 24, 39, 24, 0, 0, 0, 24},
     {1, 1, -1, 1, -1, 1, -1, -1, 1, -1, -1, -1, 1, 1, 1, -1},
     13},
    {{0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 255, 0, 0, 0},
     {0, 1, 2, 1, 2, 0, 2, 1, 2, 0, 2, 1, 0, 0, 0, 0},
     25},
    {{39, 24, 39, 24, 39, 24, 39, 24, 38, 24, 38, 24, 255, 0, 0, 0},
     {-2, -1, 0, -1, -2, -1, -2, 0, -2, -1, -2, 0, 0, 0, 0, 0},
     25},
};

// Marks, uploads and reports one segment. Equal y values mean a horizontal run from strip x1 to
// x2, y1 < y2 a vertical run down strip x1, and y1 > y2 does nothing. Both ends are inclusive,
// hence the added 1 in the fractions: strips 1 to 38 are reported as 1/40 to 39/40.
void wipeSegment(const int* seg, int rows) {
  const int x1 = seg[0], y1 = seg[1], x2 = seg[2], y2 = seg[3];
  const float fRows = static_cast<float>(rows);
  if (y1 == y2) {
    if (y1 >= 0 && y1 < rows) {
      for (int x = std::max(x1, 0); x <= std::min(x2, kStrips - 1); ++x) widenStripRows(x, y1 * 8, y1 * 8 + 8);
    }
    // A strip holds a single row range, so each segment is uploaded before the next is marked.
    // Rows 0 to 8 and 192 to 200 marked together would merge into 0 to 200.
    updateDirtyScreen(kMainScreen);
    addTransitionStep(static_cast<float>(x1) / 40.0f, static_cast<float>(y1) / fRows,
                      static_cast<float>(x2 + 1) / 40.0f, static_cast<float>(y1 + 1) / fRows);
  } else if (y1 < y2 && x1 >= 0 && x1 < kStrips) {
    const int top = std::max(y1, 0);
    const int bottom = std::min(rows, y2) + 1;
    widenStripRows(x1, top * 8, bottom * 8);
    updateDirtyScreen(kMainScreen);
    addTransitionStep(static_cast<float>(x1) / 40.0f, static_cast<float>(top) / fRows,
                      static_cast<float>(x1 + 1) / 40.0f, static_cast<float>(bottom) / fRows);
  }
}

// ---------------------------------------------------------------------------
// The column effects' generator

uint32_t stepGenerator(uint32_t s) { return (s << 1) | (((s >> 30) ^ (s >> 29)) & 1u); }

// ---------------------------------------------------------------------------
// Scrolls and columns share the start: no cursor, one key poll, the host's
// picture copied so the effect can move it.

void startHostCopyEffect() {
  setClassicCursorEnabled(false);
  hostGetKey();
  copyFromClassicScreen(transitionState().hostCopy, kClassicWidth, kClassicHeight, kClassicWidth, 0, 0);
}

void sendHostCopy() {
  copyToClassicScreen(transitionState().hostCopy, kClassicWidth, kClassicHeight, kClassicWidth, 0, 0);
}

uint8_t* copyRow(int y) { return transitionState().hostCopy + static_cast<size_t>(y) * kClassicWidth; }

}  // namespace

void boxWipe(int kind) {
  if (kind < 0 || kind > 2) return;
  const int rows = mainHeight() / 8;
  if (rows <= 0) return;
  const BoxWipeTable& table = kBoxWipes[kind];
  int value[16];
  for (int i = 0; i < 16; ++i) value[i] = table.start[i] == 24 ? rows - 1 : table.start[i];
  // A shorter screen has fewer block rows than the table assumes: the y values
  // hold still every d-th step so the wipe still meets in the middle.
  int holdEvery = 0;
  // Rounded to the nearest step: 18 rows give 1 / 0.28 = 3.57, so y holds every 4th step. At 25
  // rows the divisor would be 0, hence the test.
  if (rows < 25) holdEvery = static_cast<int>(1.0 / (1.0 - rows / 25.0) + 0.5);
  // The wipe uploads only what its segments cover; whatever was dirty before
  // is uploaded by the pass after the effect.
  makeMainScreenClean();
  for (int step = 0; step < table.steps; ++step) {
    setTransitionParameters(kind, pendingFlag());
    for (int seg = 0; seg < 4; ++seg) wipeSegment(value + seg * 4, rows);
    const bool holdY = holdEvery > 0 && step % holdEvery == 0;
    for (int i = 0; i < 16; ++i) {
      const bool isY = (i & 1) != 0;
      if (!(isY && holdY)) value[i] += table.delta[i];
    }
    publishAndClearTransition();
    hostWaitTick();
  }
}

// Every strip walks one shared shuffled list of the 50 blocks, each from its own random starting
// point and wrapping at the end. Only swaps touch the list, so it stays a permutation and a strip
// meets each block once.
void dissolveEffect() {
  int position[kStrips];
  for (int& p : position) {
    const int r = qon::Random::Next();
    // The variable ends up with the last of the 90 draws. Adding or removing a draw would also
    // shift the sequence for other users of this generator.
    writeVariable(kDissolveVariable, r);
    p = r % kDissolveBlocks;
  }
  int blocks[kDissolveBlocks];
  for (int i = 0; i < kDissolveBlocks; ++i) blocks[i] = i;
  for (int i = 0; i < kDissolveBlocks; ++i) {
    const int r = qon::Random::Next();
    writeVariable(kDissolveVariable, r);
    std::swap(blocks[i], blocks[r % kDissolveBlocks]);
  }
  const int height = mainHeight();
  for (int step = 0; step < kDissolveBlocks; ++step) {
    for (int strip = 0; strip < kStrips; ++strip) {
      const int block = blocks[position[strip]];
      position[strip] = (position[strip] + 1) % kDissolveBlocks;
      // Blocks below a shorter screen are skipped but their tick is still spent: at height 144
      // these are blocks 36 to 49.
      if (block * 4 < height) uploadArea(strip, strip, block * 4, block * 4 + 4);
    }
    hostWaitTick();
  }
  setScreenDirtyRows(kMainScreen, 0, height);
}

void scrollEffect(int effect) {
  if (effect < kEffectScrollRight || effect > kEffectScrollUp) return;
  startHostCopyEffect();
  const int top = mainScreen().topline;
  // Keeps topline plus height within the host screen, which bounds the copyRow calls below.
  const int height = std::min(mainHeight(), kClassicHeight - top);
  if (height <= 0) return;
  if (effect == kEffectScrollRight || effect == kEffectScrollLeft) {
    const bool right = effect == kEffectScrollRight;
    for (int step = 1; step <= 40; ++step) {
      // Scrolling right brings the new picture in from its right end: step 1 takes columns 312 to
      // 319, step 40 columns 0 to 7. Scrolling left takes them in the opposite order.
      const int source = right ? kClassicWidth - 8 * step : 8 * (step - 1);
      for (int y = 0; y < height; ++y) {
        uint8_t* row = copyRow(top + y);
        if (right) {
          std::memmove(row + 8, row, kClassicWidth - 8);
        } else {
          std::memmove(row, row + 8, kClassicWidth - 8);
        }
        uint8_t* fill = right ? row : row + kClassicWidth - 8;
        for (int x = 0; x < 8; ++x) fill[x] = newPixel(y, source + x);
      }
      // The offset is the distance still to go, negative for right and down, and reaches 0 on the
      // last step. It is set before the wait so that it matches the picture shown in that tick.
      setWipeX(right ? -(kClassicWidth - 8 * step) : kClassicWidth - 8 * step);
      sendHostCopy();
      hostWaitTick();
      cycleColors();
    }
    return;
  }
  // The step count assumes a height that is a multiple of 8; a shorter last
  // band is left to the pass after the effect, which uploads the whole screen.
  const bool down = effect == kEffectScrollDown;
  const int steps = height / 8;
  for (int step = 1; step <= steps; ++step) {
    if (down) {
      // Runs from the bottom up because each row comes from 8 rows above and must be read before
      // it is overwritten. The upward scroll runs top down for the same reason.
      for (int y = height - 1; y >= 8; --y) std::memcpy(copyRow(top + y), copyRow(top + y - 8), kClassicWidth);
      for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < kClassicWidth; ++x) copyRow(top + y)[x] = newPixel(height - 8 * step + y, x);
      }
      setWipeY(-(height - 8 * step));
    } else {
      for (int y = 0; y + 8 < height; ++y) std::memcpy(copyRow(top + y), copyRow(top + y + 8), kClassicWidth);
      for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < kClassicWidth; ++x) copyRow(top + height - 8 + y)[x] = newPixel(8 * (step - 1) + y, x);
      }
      setWipeY(height - 8 * step);
    }
    sendHostCopy();
    hostWaitTick();
    if (down) cycleColors();
    hostYieldTick();
  }
}

// Reveals one pixel per column in each pass. Columns share one row order, each shifted by its own
// random offset and wrapped at height, so every pixel is set once. At height 200, order 150 with
// offset 60 gives row 10.
void columnEffect(bool shuffled) {
  startHostCopyEffect();
  const int top = mainScreen().topline;
  const int height = std::min(mainHeight(), kClassicHeight - top);
  if (height <= 0) return;
  int offset[kClassicWidth];
  for (int& o : offset) o = randomBelow(height - 1);
  int order[kClassicHeight];
  for (int i = 0; i < height; ++i) order[i] = i;
  for (int i = 0; i < height; ++i) {
    // Drawn even when the order stays as it is, so both variants advance the generator by the same
    // number of calls.
    const int j = randomBelow(height - 1);
    if (shuffled) std::swap(order[i], order[j]);
  }
  for (int n = 0; n < height; ++n) {
    for (int x = 0; x < kClassicWidth; ++x) {
      const int y = (order[n] + offset[x]) % height;
      copyRow(top + y)[x] = newPixel(y, x);
    }
    if ((n + 1) % 8 == 0 || n + 1 == height) {
      sendHostCopy();
      hostWaitTick();
    }
  }
}

// Steps the two stored words 8 and 13 times, then scales the low 16 bits of their sum to 0..n. A
// sum of 8448 with n = 199 gives 8448 * 200 / 65536, which truncates to 25. The 64-bit product
// leaves room for large n.
int randomBelow(int n) {
  TransitionState& t = transitionState();
  for (int i = 0; i < 8; ++i) t.generatorA = stepGenerator(t.generatorA);
  for (int i = 0; i < 13; ++i) t.generatorB = stepGenerator(t.generatorB);
  const int64_t low = (t.generatorA + t.generatorB) & 0xFFFFu;
  return static_cast<int>((low * (static_cast<int64_t>(n) + 1)) >> 16);
}

// ---------------------------------------------------------------------------
// Entry points

void transitionOut(int effect) {
  VirtualScreenState& v = virtualScreens();
  setShake(-1);
  shakeStep();
  setScreenDirtyRows(kMainScreen, 0, 0);
  scriptState().lastCameraX = cameraX();
  // A picture that is already hidden gets no second effect; the shake handling, dirty rows and
  // camera position are dealt with either way.
  if (v.screenShown) {
    v.screenShown = false;
    if (effect != 0) {
      clearVisibleMainScreen();
      switch (effect) {
        case 1:
        case 2:
        case 3:
          boxWipe(effect - 1);
          break;
        case kEffectDissolve:
          dissolveEffect();
          break;
        case kEffectInstant:
          setScreenDirtyRows(kMainScreen, 0, mainHeight());
          updateDirtyScreen(kMainScreen);
          setTransitionParameters(kEffectInstant, pendingFlag());
          addTransitionStep(0, 0, 1, 1);
          publishAndClearTransition();
          hostWaitTick();
          // The area was published for the tick just waited. This publish carries the emptied step
          // table, so the area is not reported any longer.
          publishTransition();
          break;
        case kEffectColumnsShuffled:
        case kEffectColumnsInOrder:
          columnEffect(effect == kEffectColumnsShuffled);
          break;
        default:
          break;
      }
    }
  }
  restoreShake();
}

void transitionIn(int effect) {
  VraskState& state = vraskState();
  CursorState& cursor = state.effects.cursor;
  setShake(-1);
  shakeStep();
  cursor.imageState = 0;
  endClassicPass();
  const bool paletteFirst = (effect >= 1 && effect <= 3) || effect == kEffectDissolve ||
                            (effect >= kEffectScrollRight && effect <= kEffectScrollUp);
  // These effects need the new colours in place before their first pixels arrive. The column
  // effects are not in the list and leave uploadScreenFirst as it was.
  if (paletteFirst) {
    uploadPalette();
    transitionState().uploadScreenFirst = false;
  }
  switch (effect) {
    case 1:
    case 2:
    case 3:
      boxWipe(effect - 1);
      // What the wipe did not cover goes up with the rest of the pass.
      setScreenDirtyRows(kMainScreen, 0, mainHeight());
      break;
    case kEffectDissolve:
      dissolveEffect();
      break;
    case kEffectScrollRight:
    case kEffectScrollLeft:
    case kEffectScrollDown:
    case kEffectScrollUp:
      scrollEffect(effect);
      break;
    case kEffectColumnsShuffled:
    case kEffectColumnsInOrder:
      columnEffect(effect == kEffectColumnsShuffled);
      break;
    default:
      transitionState().uploadScreenFirst = true;
      break;
  }
  state.virtualScreens.screenShown = true;
  cursor.imageState = 1;
  // Cleared after the effect, because a box wipe reads the flag again for every step it reports.
  state.room.transitionPending = false;
  restoreShake();
  publishTransition();
}

// The low byte is what runStoredTransition plays, the next byte goes to exitEffect, and higher
// bits are dropped: 0x0381 stores 129 and 3.
void setNextTransition(int value) {
  scriptState().pendingTransition = value & 0xFF;
  vraskState().room.exitEffect = (value >> 8) & 0xFF;
}

void runStoredTransition() { transitionIn(scriptState().pendingTransition); }

void runTransition(int effect) { transitionIn(effect); }

}  // namespace vrask
