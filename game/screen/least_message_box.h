#pragma once
// The least message box's look and input, for the shell's stand-in box and for
// a real box that cannot draw its own (its bundle or its font is missing):
// the screen dimmed under a panel with the text and the buttons' captions in
// the interface font; accept chooses the first button, back the last. Without
// the interface font only the dimmed screen shows (the Game then has its own
// way to show a fatal box's words). Main thread only.

#include <cstdint>

class GameTaskHost;
namespace TwoDee {
class SpriteBuffer;
}

// text: a key or a text; keys: the buttons' keys. opacity scales the whole box.
void DrawLeastMessageBox(GameTaskHost* host, TwoDee::SpriteBuffer* buffer, const char* text,
                         const char* const* keys, int32_t keyCount, float opacity);
// The button this frame's presses choose, or -1.
int32_t ReadLeastMessageBoxChoice(GameTaskHost* host, int32_t buttonCount);
