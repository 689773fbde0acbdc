#pragma once
// The classic save, load and options screen: a modal screen drawn into the
// main screen with its own input loop. Its texts and colours come from the
// game data (string arrays named by variables 96-109 and 117, colours from
// the word array of variable 110), so it follows the game's language. The
// same button records draw the engine's message box (button 0).
//
// Results given to the script of variable 62: 0 play, 201 saved, 203 loaded.

#include <cstdint>

namespace vrask {

inline constexpr int kOptionsCharset = 5;
inline constexpr int kResultPlay = 0;
inline constexpr int kResultSaved = 201;
inline constexpr int kResultLoaded = 203;

// Stores button id's record. A negative right (bottom) means left (top) minus it.
void setButton(int id, int fill, int textColour, int edgeTop, int edgeBottom, int edgeLeft, int edgeRight,
               int textHighlighted, int fillHighlighted, int left, int top, int right, int bottom,
               const uint8_t* text, uint32_t length, bool centred, bool raised);
// Fills the button, draws its edges (raised: one pixel inside as well) and
// prints its text; nothing for an absent button.
void drawButton(int id, bool highlighted, int charset = kOptionsCharset);

// Element of row 0 of the word array of variable 110 (the interface colours);
// 0 when the array or the element is missing.
int interfaceColour(int element);
void defineOptionsArray();     // variable 110: 45 words in one row (start-up)
void runOptionsScreen();       // the whole screen, until the player leaves it
void drawOptionsTitle(const uint8_t* text, uint32_t length);
void drawOptionsControls();
void buildSlotList();
bool optionsScreenOpen();

}  // namespace vrask
