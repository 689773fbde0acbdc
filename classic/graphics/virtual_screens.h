#pragma once
// The engine's four virtual screens over the 320 x 200 picture, their pixel
// buffers (resource type 10), the z-plane masks (buffer 9), the per-strip dirty
// rows and usage words, the strip drawing driver and the per-pass steps that
// redraw the background, restore it under actors and upload what changed to
// the host's classic screen.
//
// Buffers are addressed by absolute room column: row y, room column x is byte
// y x 320 + x, so a room wider than 320 pixels wraps into the following rows
// and the visible window of row y starts at y x 320 + xstart. Buffers 1 and 5
// carry 1,280 spare bytes for the wrap of the last rows. Buffer addresses are
// asked for again after anything that may allocate (the heap compacts).

#include <cstdint>

namespace vrask {

inline constexpr int kVirtScreenCount = 4;
inline constexpr int kMainScreen = 0;
inline constexpr int kTextScreen = 1;
inline constexpr int kVerbScreen = 2;
inline constexpr int kOverlayScreen = 3;
inline constexpr int kVisibleStrips = 40;
inline constexpr int kRoomStripLimit = 200;    // the widest room: 1,600 pixels
inline constexpr int kScreenWrapBytes = 1280;  // spare bytes after buffers 1 and 5
inline constexpr int kMaskWrapBytes = 200;     // spare bytes after each z-plane
inline constexpr int kOverlayBufferBytes = 4160;
inline constexpr uint8_t kBackBufferFill = 35;
inline constexpr int kZPlaneBuffer = 9;

// Buffer numbers (resource type 10).
inline constexpr int kMainBuffer = 1;
inline constexpr int kTextBuffer = 2;
inline constexpr int kVerbBuffer = 3;
inline constexpr int kOverlayBuffer = 4;
inline constexpr int kBackBuffer = 5;

// Usage word bits (one word per room strip).
inline constexpr uint32_t kUsageBackground = 1u << 31;  // background redrawn or flagged this pass
inline constexpr uint32_t kUsageObject = 1u << 30;      // object image or text-area restore this pass
inline constexpr uint32_t kUsageActorBits = (1u << 30) - 1;  // bits 0-29; actor n is bit n

struct VirtScreen {
  uint16_t topline = 0;
  uint16_t width = 320;
  uint16_t height = 0;          // 0: the screen is absent and skipped everywhere
  uint16_t size = 0;            // height x 320
  uint8_t hasBackBuffer = 0;
  uint8_t scrollable = 0;
  uint16_t xstart = 0;          // byte offset of the visible window's first column
  uint8_t tdirty[40] = {};      // first dirty row per visible strip (height when clean)
  uint8_t bdirty[40] = {};      // row after the last dirty row (0 when clean)
};

struct VirtualScreenState {
  VirtScreen screens[kVirtScreenCount];
  int current = kMainScreen;
  int firstStrip = 0;           // visible room strips firstStrip..lastStrip
  int lastStrip = 39;
  bool stripsFlagged = false;   // some usage word has bit 31 set by the object code
  uint32_t usageBits[kRoomStripLimit] = {};  // per absolute room strip: actor bits and flags
  bool screenShown = true;      // the main screen may be uploaded
  // Text on the main screen with its mask in plane 0, and the text rectangle
  // (screen pixels) that the charset renderer keeps.
  bool textMaskActive = false;
  int textLeft = 0;
  int textTop = 0;
  int textRight = 0;
  int textBottom = 0;
  // Screen shake.
  bool shakeRequested = false;
  bool shaking = false;
  bool wasShaking = false;
  int shakeCounter = 0;
  int shakeOffset = 0;
};

VirtualScreenState& virtualScreens();
uint32_t* gfxUsageBits();                       // 200 words, one per absolute room strip

// Where drawStrips puts an image's strips.
struct StripDestination {
  int screen = kMainScreen;
  int strip = 0;               // absolute room strip of the first strip drawn
  int top = 0;                 // first row, relative to the screen
  int height = 0;              // rows
  bool zPlanes = true;         // verb images switch the z-planes off
  bool backBuffer = true;      // verb images draw straight into the pixel buffer
};

// Creates buffers 1-3 and 5 (4 once) and the four screens: main from top to
// bottom, text area above, verb area below, overlay band 80-93.
void initVirtualScreens(int top, int bottom);
int findVirtScreen(int y);                      // first screen holding row y, made current; -1 when none
// left/right in screen pixels, top/bottom in rows of the screen. usageBits go
// into the usage words of the touched room strips (main screen only).
void markDirtyRect(int screen, int left, int right, int top, int bottom, uint32_t usageBits);
void setScreenDirtyRows(int screen, int top, int bottom);  // all 40 strips get these rows
// The camera's window: firstStrip = cameraX/8 - 20, lastStrip = firstStrip + 39,
// and the main screen's xstart. Kept inside the widest room.
void setVisibleStrips(int cameraX);

// Decodes count strips of image (a block with "SMAP" and optional "ZP0n"
// children, imageSize bytes) from its strip firstImageStrip on. Fatal when the
// rows run below the screen or the image's data is damaged; strips past the
// visible 40 or past the image's strip table end the loop quietly.
void drawStrips(const uint8_t* image, uint32_t imageSize, int firstImageStrip, int count, bool isObject,
                const char* kindName, int number, const StripDestination& destination);
void drawRoomStrips(int firstVisible, int count);  // background strips of the current room

// The per-pass steps, in the main loop's order (markActorsForRedraw and
// restoreActorBackgrounds, declared with the actors, are defined here too).
void redrawBackground();
void updateScreen();
void updateDirtyScreen(int screen);

// 320-stride copies between the back buffer and the pixel buffer.
void copyBlock(uint8_t* dst, const uint8_t* src, int width, int rows);
// Copies one strip (8 pixels a row) except the pixels whose bit is set in the
// text mask (40-byte rows, most significant bit = leftmost pixel).
void copyBlockUnmasked(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int rows);
void clearTextMask();                           // zeroes plane 0
bool textMaskHits(int left, int top, int right, int bottom);

// Screen shake: -1 stops shaking for a transition without changing the
// script's setting; any other value sets both.
void setShake(int on);
bool shakeStep();                               // true when the whole main screen must be uploaded

}  // namespace vrask
