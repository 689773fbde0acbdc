#pragma once
// Where the 2D toolkit demo puts things, in units of the 720-line virtual
// screen, and the colours it uses. Shared with the screenshot test.

#include <cstdint>

namespace TwoDeeDemo {

constexpr uint8_t kBackground[3] = {20, 24, 48};
constexpr float kGold[4] = {1.0f, 0.78f, 0.25f, 1.0f};

constexpr float kTextScale = 3.0f;  // the 5 x 7 font on 10-unit lines: 30 units a line
constexpr float kParagraphLeft = 60, kParagraphTop = 110, kParagraphWidth = 600;
constexpr float kTitleLeft = 60, kTitleTop = 30;

constexpr float kPageLeft = 740, kPageTop = 110, kPageScale = 6;  // the 48 x 16 banner page
constexpr float kImagesTop = 290;
constexpr float kBadgeLeft = 1110, kBadgeTop = 100, kBadgeSize = 96;

constexpr float kFountainX = 330, kFountainY = 660;
constexpr float kSmokeX = 950, kSmokeY = 620;

// The controls panel (virtual units): a 3 x 2 grid of picture buttons, a
// slider with its value above it and a Close button that fades the panel out.
constexpr float kPanelLeft = 720, kPanelTop = 380, kPanelWidth = 540, kPanelHeight = 170;
constexpr float kCellLeft = 12, kCellTop = 12, kCellWidth = 96, kCellHeight = 64, kCellGap = 12;
constexpr float kLabelLeft = 348, kLabelTop = 10, kLabelWidth = 180, kLabelHeight = 24;
constexpr float kSliderLeft = 348, kSliderTop = 48, kSliderWidth = 180, kSliderHeight = 16;
constexpr float kKnobWidth = 10, kKnobHeight = 28;
constexpr float kCloseLeft = 348, kCloseTop = 100, kCloseWidth = 180, kCloseHeight = 48;
constexpr float kSliderStart = 50, kSliderStep = 10;
constexpr float kFocusOverlay[4] = {1.0f, 0.85f, 0.2f, 0.45f};
constexpr float kPanelColour[4] = {0.05f, 0.06f, 0.16f, 0.9f};
constexpr float kKnobColour[4] = {1.0f, 0.78f, 0.25f, 1.0f};
constexpr float kFadeInSeconds = 0.5f, kFadeOutSeconds = 0.4f;

constexpr const char* kParagraph =
    "This paragraph is wrapped to its box by the 2D toolkit; every line is centred on its own, a drop "
    "shadow lies under each glyph, and a colour span turns it gold from the second line on.";

}  // namespace TwoDeeDemo
