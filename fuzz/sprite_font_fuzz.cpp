// Feeds arbitrary bytes to the sprite font reader; a font it accepts measures
// and draws every byte value (with spans and flips) into a sprite buffer, so
// that any glyph index or table entry read past its array shows.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "runtime/array.h"
#include "twodee/sprite_buffer.h"
#include "twodee/text/font_file.h"
#include "twodee/text/sprite_font.h"
#include "twodee/text/text_layout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TwoDee::Text::FontFile file;
  std::string error;
  if (!TwoDee::Text::ParseFontFile(data, size, file, error)) return 0;
  std::unique_ptr<TwoDee::Text::SpriteFont> font(TwoDee::Text::SpriteFont::Create(qon::ResourceHandle(), file));
  if (!font) return 0;
  char text[257];
  for (int i = 0; i < 256; ++i) text[i] = static_cast<char>(i == 0 ? 'a' : i);
  text[256] = '\0';
  volatile float sink = font->MeasureRun(text, 256).x;
  (void)sink;
  static TwoDee::SpriteBuffer buffer(600, 0, false, false);
  qon::Array<TwoDee::Text::ColourSpan> spans;
  spans.PushBack({qon::Colour(1, 0, 0, 1), 0, 7});
  font->DrawRun(&buffer, text, 256, {1.5f, -2.5f}, {1, 1}, 0, qon::Colour(1, 1, 1, 1), 3, &spans, 0);
  buffer.Clear();
  TwoDee::Text::TextLayout layout;
  layout.wrapWidth = 200;
  layout.spans = spans;
  TwoDee::Text::DrawLayout(&buffer, text + 1, *font, layout);
  buffer.Clear();
  return 0;
}
