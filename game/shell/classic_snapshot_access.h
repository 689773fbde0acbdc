#pragma once
// What the game shell reads of the classic engine's latest frame snapshot,
// gathered in one place so that the shell's frame logic does not depend on the
// snapshot's layout (and tests can script it).

#include <cstdint>

struct ClassicTransitionRecord;

struct ShellSnapshot {
  bool exists = false;       // a snapshot has been published
  bool ready = false;        // its valid flag
  int32_t room = 0;          // current room number
  int32_t frameCounter = 0;  // one more per published classic frame
  int16_t speed = 0;         // the engine's frame length in 1/60 s
  bool hold = false;         // held while a savegame loads
  bool cutscene = false;
  bool waiting = false;      // a running script slot has its wait flag set
  int32_t entryScript = 0;   // the script that ran when the engine last entered a room
  bool interaction = false;  // the interaction flag
  int32_t verbsActive = 0;   // the verb list's active word
  int32_t dialogChoices = 0;
  int32_t selection = 0;      // engine variable 1: the current character
  bool altActionRoom = false; // the secondary action replaces skipping in this room
  bool bitVariable176 = false;
  bool bitVariable177 = false;
};

namespace classic_snapshot {

bool ReadLatest(ShellSnapshot* out);                     // false (out cleared) when there is none
bool ReadLatestTransition(ClassicTransitionRecord* out); // false when there is no snapshot
void AdvanceClock(double seconds);                       // the snapshot's own manual clock
void Create();        // snapshots and rings
void DestroyAll();
void Reset();         // destroys and creates again: a stopped engine leaves nothing behind
void ClearTalkTexts();
void ClearPositionedTexts();

}  // namespace classic_snapshot
