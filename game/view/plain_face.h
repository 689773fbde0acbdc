#pragma once
// The program's own face for words it must show when the data folder gives it
// nothing to draw them with (no font, no sprite effects): a 5 x 7 face for the
// printable ASCII characters, built into the program. Each lit pixel of a
// glyph is a filled rectangle made with a scissored clear of the bound
// framebuffer, so it needs no texture, shader or file. Only the fatal box
// uses it; it is slow for anything else. Main thread, with the GL context.

#include <cstdint>
#include <string>
#include <vector>

inline constexpr int32_t kPlainGlyphRows = 7;

struct PlainGlyph {
  uint8_t width;                  // columns used; one blank column follows
  uint8_t rows[kPlainGlyphRows];  // top row first; bit 0 the leftmost column
};

// The glyph of a character; characters outside the printable ASCII range get '?'.
const PlainGlyph& GetPlainGlyph(char c);

// Width of a text in face pixels (glyph widths plus one blank column each).
int32_t MeasurePlainText(const char* begin, const char* end);

// Lines of the text that fit `width` face pixels: broken at line feeds and
// between words; a word wider than the width is cut where it no longer fits.
std::vector<std::string> WrapPlainText(const char* text, int32_t width);

// A box in the middle of a width x height framebuffer: a dark panel with the
// text in white, lines centred, at a pixel size that grows with the height,
// and under it a button with the caption (none when the caption is empty).
// Meant for the end of a frame: the scissor test is left on only when the
// renderer's state has it on (its rectangle is the next frame's to set), the
// colour mask as the renderer's state has it, the clear colour black.
void DrawPlainTextBox(const char* text, const char* caption, int32_t width, int32_t height);
