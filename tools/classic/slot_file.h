#pragma once
// The headless runners' save slots: a slot's file read as the program reads a
// saved game, a regular file only and never waited on (a named pipe in a
// slot's place would hold the run for good), and the words both runners use
// for a save or load that failed.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace slot_file {

// Reads the file at `path` into `bytes`, whose size stays (the part past the
// file, or all of it when the file cannot be read whole, is zero). False when
// it could not be read whole; then *why (may be null) says why: missing, not a
// file, not opened, or the read fell short.
bool ReadSlotFile(const std::string& path, std::vector<char>* bytes, std::string* why);

// The program's own slot files, which a saves folder may hold too (the
// runner's files hold a game's save alone): told apart by their size and
// first bytes as read, never loaded and never written over.
struct ProgramForm {
  bool (*matches)(uint64_t size, const std::vector<char>& bytes) = nullptr;
  std::string layout;      // what such a file holds before or around the save
  std::string runnerForm;  // what the runner's file holds instead
};

// A runner's slots: one buffer each (the game shell's save buffers), each
// read from its file "savegame.NNN" in the saves folder the first time the
// game opens it; with no folder they live in memory for the run only.
class RunnerSlots {
 public:
  RunnerSlots() = default;
  // Slot n's file is savegame.(firstFileNumber + n).
  RunnerSlots(std::string folder, int firstFileNumber, size_t slotBytes);

  // Makes the saves folder (and those above it) when it is missing; one that
  // cannot be made (a file of its name) is told by the first write.
  void MakeFolder() const;
  std::vector<char>& Buffer(int slot);  // read from its file on first use
  bool InFiles() const { return !folder_.empty(); }
  std::string File(int slot) const;   // <folder>/savegame.NNN
  std::string Place(int slot) const;  // the file, or "slot N (kept in memory)"
  void SetProgramForm(ProgramForm form) { programForm_ = std::move(form); }

  // Writes the slot's first `length` bytes to its file in one step; false with
  // the line that tells why (a folder that is a file, a game longer than its
  // slot, a file of the program's own form there).
  bool Write(int slot, size_t length, std::string* failure);
  // The line for a save the game itself did not make.
  std::string NotSaved(int slot, const std::string& why) const;
  // The line for a load the game refused: why its file could not be read when
  // it could not, that it is of the program's own form when it is, else `refused`.
  std::string NotLoaded(int slot, const std::string& refused) const;

 private:
  struct Slot {
    std::vector<char> bytes;
    std::string unread;  // why its file could not be read; empty when it was, or in memory
    uint64_t fileSize = 0;
    bool programForm = false;  // its file, as read, is one of the program's own
  };
  std::string ProgramFormLine(const Slot& kept) const;
  std::string folder_;
  int firstFileNumber_ = 0;
  size_t slotBytes_ = 0;
  ProgramForm programForm_;
  std::map<int, Slot> slots_;
};

}  // namespace slot_file
