#pragma once
// The least message box's look and input, for the shell's stand-in box and for
// a real box that cannot draw its own (its bundle or its font is missing):
// the screen dimmed under a panel with the text in the interface font and a
// row of buttons under it, the first (what accept chooses) focused; back
// chooses the last. Without
// the interface font only the dimmed screen shows (the Game then has its own
// way to show a fatal box's words). Main thread only.

#include <cstdint>
#include <functional>
#include <string>

class GameTaskHost;
namespace TwoDee {
class SpriteBuffer;
}

// text: a key or a text; keys: the buttons' keys. opacity scales the whole box.
void DrawLeastMessageBox(GameTaskHost* host, TwoDee::SpriteBuffer* buffer, const char* text,
                         const char* const* keys, int32_t keyCount, float opacity);
// The text with a line feed inside every word wider than wrapWidth, after its
// last '/', '.' or ',' that fits (else after the last character that fits),
// so that a text layout, which stops at such a word, shows all of it: a file
// name in a narrow box. measure gives the width of a run of bytes.
std::string BreakLongWords(const char* text, float wrapWidth,
                           const std::function<float(const char* begin, uint32_t bytes)>& measure);

// The button this frame's presses choose, or -1: accept the first, back the
// last; with anyAnswer back and a click anywhere choose the first.
int32_t ReadLeastMessageBoxChoice(GameTaskHost* host, int32_t buttonCount, bool anyAnswer);
