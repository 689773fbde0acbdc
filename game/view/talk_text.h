#pragma once
// The classic engine's talk texts and positioned texts over the remastered
// picture: each text goes where the classic engine would have printed it on
// the room's rectangle, is kept inside limits a quarter of the way from the
// view towards the room's box, wrapped and, when a single word does not fit,
// widened until it does. Pure placement plus one draw into a sprite buffer;
// frame composition gathers the texts and the scene values. Main thread.

#include <cstdint>

#include "game/view/view_layout.h"
#include "twodee/text/text_layout.h"

namespace TwoDee {
class SpriteBuffer;
}
namespace TwoDee::Text {
class SpriteFont;
}
namespace vrask {
struct ClassicTalkText;
}

// What a talk text's place and colour depend on besides the text itself.
struct TalkTextScene {
  DisplayRect view;          // ComputeViewRect of the display
  bool classicOnlyRoom = false;  // the room is shown with all 200 classic rows
  float classicWeight = 0.0f;    // the classic picture's opacity: texts fade out as it rises
  bool blackScreen = false;      // palette entries 16-255 are all black: shadows turn grey
};

inline constexpr float kTalkTextDepth = 0.1f;
inline constexpr int kTalkWidenLimit = 64;  // more than enough for any text to reach its width

// The layout of one text. False when there is nothing to lay out (no font, an
// empty text).
bool LayoutTalkText(const vrask::ClassicTalkText& entry, const TwoDee::Text::SpriteFont* font,
                    const TalkTextScene& scene, TwoDee::Text::TextLayout* layout);
void DrawTalkText(const vrask::ClassicTalkText& entry, TwoDee::SpriteBuffer* buffer,
                  const TwoDee::Text::SpriteFont* font, const TalkTextScene& scene);
// The rectangle the text's lines are drawn in, its shadow included: what
// other texts on the picture keep clear of. False when nothing is drawn.
bool MeasureTalkText(const vrask::ClassicTalkText& entry, const TwoDee::Text::SpriteFont* font,
                     const TalkTextScene& scene, DisplayRect* box);

// A prompt text split around its button: "Hold [B] to skip" is "Hold " and
// " to skip". A text without an opening bracket followed by a closing one is
// drawn whole, the button after it.
struct PromptParts {
  const char* left = nullptr;
  uint32_t leftLength = 0;
  const char* right = nullptr;  // zero-terminated
};
PromptParts SplitPrompt(const char* text);
