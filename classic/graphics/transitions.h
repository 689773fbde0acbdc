#pragma once
// The screen effects of a room change. Each effect uploads part of the main
// screen per step, publishes what it uploaded in the transition record and
// waits one engine tick through the host. transitionOut, transitionIn,
// setNextTransition, runStoredTransition and runTransition are declared with
// the other screen entry points in screen_ops.h.
//
// Effects: 1-3 box wipes (kinds 0-2), 128 dissolve, 129 instant cut,
// 130-133 scrolls (right, left, down, up), 134/135 columns (shuffled, in order).

#include <cstdint>

namespace vrask {

inline constexpr int kEffectDissolve = 128;
inline constexpr int kEffectInstant = 129;
inline constexpr int kEffectScrollRight = 130;
inline constexpr int kEffectScrollLeft = 131;
inline constexpr int kEffectScrollDown = 132;
inline constexpr int kEffectScrollUp = 133;
inline constexpr int kEffectColumnsShuffled = 134;
inline constexpr int kEffectColumnsInOrder = 135;

void boxWipe(int kind);          // kinds 0-2; other kinds do nothing
void dissolveEffect();           // uses the program-wide generator; leaves screen 0 fully dirty
void scrollEffect(int effect);   // 130-133
void columnEffect(bool shuffled);
int randomBelow(int n);          // 0..n from the column effects' generator words

}  // namespace vrask
