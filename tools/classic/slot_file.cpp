/*
 * Keeps saved-game slots as buffers in memory, backed by numbered files when there is a folder for
 * them. Buffer loads a slot's file on first use and returns the same bytes from then on, and Write
 * stores the leading part of that buffer. What Buffer learns about the file, such as why it could
 * not be read, stays with the slot and later decides whether Write refuses and what NotLoaded
 * says.
 */
#include "tools/classic/slot_file.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>

#include "platform/atomic_file.h"
#include "platform/file.h"

namespace slot_file {

bool ReadSlotFile(const std::string& path, std::vector<char>* bytes, std::string* why) {
  std::string unread;
  platform::File file;
  if (!file.Open(path.c_str(), true, false, platform::FileCreation::kOpenExisting)) {
    // Copied straight away, before a later call can change errno.
    const int error = errno;
    unread = error == ENOENT || error == ENOTDIR ? "the file is missing"
             : error == EISDIR || error == EINVAL ? "it is not a file (a folder, a named pipe or a device)"
                                                  : std::string("it cannot be opened: ") + std::strerror(error);
  } else {
    // The caller's buffer size sets the limit. For a 100-byte buffer, a 60-byte file is followed
    // by 40 zeros and a 150-byte file is cut at 100.
    const uint64_t count = std::min<uint64_t>(file.GetSizeAtOpen(), bytes->size());
    if (file.ReadAt(0, bytes->data(), count) == count) {
      std::fill(bytes->begin() + static_cast<std::ptrdiff_t>(count), bytes->end(), 0);
      return true;
    }
    unread = "reading it fell short";
  }
  // A read that fell short may have left some bytes behind, so the whole buffer is cleared.
  std::fill(bytes->begin(), bytes->end(), 0);
  if (why != nullptr) *why = unread;
  return false;
}

RunnerSlots::RunnerSlots(std::string folder, int firstFileNumber, size_t slotBytes)
    : folder_(std::move(folder)), firstFileNumber_(firstFileNumber), slotBytes_(slotBytes) {
  while (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();  // "saves/" names its files as "saves" does
}

void RunnerSlots::MakeFolder() const {
  std::error_code failed;
  if (InFiles()) std::filesystem::create_directories(folder_, failed);
}

std::vector<char>& RunnerSlots::Buffer(int slot) {
  Slot& kept = slots_[slot];
  // Empty bytes mark a slot not loaded yet. A failed read leaves zeros rather than an empty
  // buffer, so the file is not tried again.
  if (kept.bytes.empty()) {
    kept.bytes.assign(slotBytes_, 0);
    std::error_code failed;
    if (InFiles() && ReadSlotFile(File(slot), &kept.bytes, &kept.unread)) {
      // The size comes from the disk because the buffer can't show how long a cut or padded file
      // really was.
      kept.fileSize = std::filesystem::file_size(File(slot), failed);
      if (failed) kept.fileSize = 0;
      kept.programForm = programForm_.matches != nullptr && programForm_.matches(kept.fileSize, kept.bytes);
    }
  }
  return kept.bytes;
}

std::string RunnerSlots::File(int slot) const {
  char name[32];
  // With a first file number of 1, slot 4 becomes savegame.005.
  std::snprintf(name, sizeof(name), "savegame.%03d", firstFileNumber_ + slot);
  return folder_ + "/" + name;
}

std::string RunnerSlots::Place(int slot) const {
  return InFiles() ? File(slot) : "slot " + std::to_string(slot) + " (kept in memory)";
}

bool RunnerSlots::Write(int slot, size_t length, std::string* failure) {
  // Calling Buffer first loads a slot not used before, so programForm is known before its file
  // could be overwritten.
  const std::vector<char>& bytes = Buffer(slot);
  if (slots_[slot].programForm) {
    *failure = File(slot) + ": the saved game cannot be written: " + ProgramFormLine(slots_[slot]) +
               ", which the runner does not write over";
    return false;
  }
  // Cleared so that a failure that sets no errno gets the general message and not an older error's
  // text.
  errno = 0;
  if (length <= bytes.size() && platform::WriteFileAtomically(File(slot).c_str(), bytes.data(), length)) return true;
  *failure = File(slot) + ": the saved game cannot be written: " +
             (length > bytes.size() ? "it is longer than its slot"
              : errno != 0          ? std::strerror(errno)
                                    : "the disk refused it");
  return false;
}

std::string RunnerSlots::NotSaved(int slot, const std::string& why) const { return Place(slot) + ": " + why; }

std::string RunnerSlots::NotLoaded(int slot, const std::string& refused) const {
  // find is used because operator[] would add a slot, which a const method can't do. The reason
  // for a failed read comes first, then the program's own form, and the caller's text only when
  // neither applies.
  const auto kept = slots_.find(slot);
  const std::string unread = kept != slots_.end() ? kept->second.unread : std::string();
  const bool program = kept != slots_.end() && kept->second.programForm;
  return Place(slot) + ": the saved game cannot be loaded: " +
         (!unread.empty() ? unread : program ? ProgramFormLine(kept->second) : refused);
}

std::string RunnerSlots::ProgramFormLine(const Slot& kept) const {
  return "it is a slot file of the program's own form (" + std::to_string(kept.fileSize) + " bytes: " +
         programForm_.layout + "), not the runner's (" + programForm_.runnerForm + ")";
}

}  // namespace slot_file
