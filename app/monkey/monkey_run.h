#pragma once
// The monkey run: the whole program (as zembrolia runs it, in the data folder
// that is the working folder) in a window, fed a seeded stream of random
// input (input_stream.h) through SDL's own queue, frame by frame on a clock
// of its own, while ScreenWatch (screen_watch.h) checks that every screen
// answers. It reports a crash, a hang (a frame that does not end), a fatal
// box, a screen that does not answer a key that must change it, a transition
// that never ends and a look at odds with the overlay, each with the seed,
// the stream step and the screen, so that the same run can be played again
// to that moment. When the player quits the program, it starts again and the
// stream goes on. Given a saved game, every start loads it from the title
// and the stream, aimed at the rooms (room_view.h), begins once it plays.
//
// Through the menus a run plays the same way every time: loads end between
// two frames, the sound is mixed frame by frame, and nothing is drawn unless
// asked (a picture is told by the work its frame gives GL). A run into the
// classic game replays close to, not exactly, the same: the classic sound's
// timer keeps its own thread.

#include "app/monkey/monkey_options.h"

namespace monkey {

// Exit statuses of RunMonkey.
inline constexpr int kNothingFound = 0;
inline constexpr int kFound = 1;
inline constexpr int kCouldNotRun = 2;

int RunMonkey(const MonkeyOptions& options);

}  // namespace monkey
