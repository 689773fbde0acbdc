#pragma once
// The classic data files checked whole before the engine is started on them:
// the index's nine blocks and directories, the disk files' room lists, and
// every room and resource the directories place in a disk or loose room file
// (its block header: the tag the engine expects, a length that stays inside
// the file). What the engine would stop on later, in the middle of a game,
// is found here at start-up, with the file and why. Reads no engine state.

#include <cstdint>
#include <string>
#include <vector>

namespace vrask {

// A loose room's file is its name and ".lfl" in the data folder: any 1-9
// bytes are a name (a dot, a space, a Latin-1 letter) as long as the file
// stays in the folder. A name with a path separator ('/' or '\\'), a control
// byte, or the name ".." is refused, here and by the engine.
bool IsPlainRoomName(const char* name);

// What is wrong with the file, in a player's words: cut short only when the
// file lacks bytes it says it has (a length past its end with nothing after).
enum class DataFileFaultKind { kMissing, kCutShort, kDamaged };

struct DataFileFault {
  std::string file;  // the data name, "classic/en/quorbant.001"
  std::string why;
  DataFileFaultKind kind = DataFileFaultKind::kDamaged;
};

// Reads a whole file by its data name (as the file layer normalises it);
// false when it is missing or cannot be read.
using DataFileReader = bool (*)(const char* name, std::vector<uint8_t>* bytes, void* context);

// True when the index and every file it names can be played; else the first
// fault found. A resource the index places where its file, laid out whole,
// has no block of its kind is the index's fault, not that file's.
bool CheckClassicDataFiles(DataFileReader read, void* context, DataFileFault* fault);

}  // namespace vrask
