#pragma once
// The fixed table that maps the active pad to game actions, searched in order:
// the first row whose overlay modes meet the overlay's control mode and whose
// test passes on the pad is the only one applied. Action values up to 0x40000
// are overlay request bits; 0x400 and bits 19 to 27 the controller handles
// itself (snap to a hotspot, skip, art mode, commentary, selection, back).

#include <cstdint>

#include "game/input/pad_input.h"

inline constexpr int kPadActionRowCount = 38;
extern const PadActionRow kPadActionTable[kPadActionRowCount];

// Action bits of the table the controller acts on itself.
inline constexpr uint32_t kActionSnapToHotspot = 0x400;
inline constexpr uint32_t kActionSkipPressed = 1u << 19;
inline constexpr uint32_t kActionSkipHeld = 1u << 20;
inline constexpr uint32_t kActionDpadLeft = 1u << 21;       // the selection key one way
inline constexpr uint32_t kActionDpadRight = 1u << 22;      // and the other
inline constexpr uint32_t kActionCommentary = 1u << 23;
inline constexpr uint32_t kActionArtMode = 1u << 24;         // BACK
inline constexpr uint32_t kActionRevealHotspots = 1u << 25;  // d-pad up held
inline constexpr uint32_t kActionPause = 1u << 26;           // START
inline constexpr uint32_t kActionClassicDot = 1u << 27;      // A while interaction is blocked

// The action word of the first matching row, or 0.
uint32_t MatchPadAction(const PadState& pad, uint32_t controlMode);
