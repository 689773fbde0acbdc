#pragma once
// The message printer: actor talk with its reading delay, string printing,
// the voice-only text and the system message. Talk prints one part at a time
// (parts end in code 2 or 3) over the talking actor; every part goes to the
// presentation layer in its first-language form through the talk-text hook.
// The talk state lives in VraskState::talk; the print slots in ScriptState.

#include <cstdint>

#include "classic/engine/text_expansion.h"

namespace vrask {

// The print and talk commands' text (the inline text with its zero).
void actorTalk(int actor, const uint8_t* text, uint32_t length);           // print slot 0
void printString(int slot, const uint8_t* text, uint32_t length);          // print slots 1 and up
void printSoundEscapes(const uint8_t* text, uint32_t length);              // print slot 2: a leading voice group plays
void showSystemMessage(const uint8_t* text, uint32_t length);              // print slot 3: a box; variable 0 = the key

void updateTalk();            // the talk printer, once per pass
void stopTalking();           // voice, state, delay, talk-stop animation, variable 25 = 255, talk area
void clearTalkArea();         // the talk texts and what slot 0 drew; the position returns to slot 0's
void clearTalkState();        // start-up and reset: every talk field back to idle (variables untouched)
int talkStateByte();          // variable 3's source: 0 idle, 255 a part is pending, 1 done

// Draws text (expanded, length bytes) at (x, y) in a charset: centred lines
// are centred on x; codes 1 and 8 start new lines, 12 changes the colour.
// Returns the position after the text. The options screen's titles and
// buttons print through it too.
struct PrintedText {
  int x = 0;
  int y = 0;
  int charset = 1;
  int colour = 15;
  int rightMargin = 319;
  bool centred = false;
  bool noTextMask = false;
};
// What a print covered in screen pixels (right and bottom exclusive); drawn
// is false when no glyph landed.
struct PrintedArea {
  bool drawn = false;
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};
void drawPrintedText(const PrintedText& where, uint8_t* text, uint32_t length, int* endX, int* endY,
                     PrintedArea* area = nullptr);
// A verb's caption printed as the string printer prints a text: expanded in
// the current language (the name codes become the names), trailing spaces
// cut, centred on where.x when asked. It is not handed to the presentation,
// which follows the verbs by their events and the sentence record.
PrintedArea printCaption(const PrintedText& where, const uint8_t* text, uint32_t length);
// Moves the text position as the engine does for the localised captions of room 68.
void adjustRoom68Text(int charset, int textLength, int* x, int* y);

}  // namespace vrask
