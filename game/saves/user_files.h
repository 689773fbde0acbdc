#pragma once
// Small services of the host used well beyond it: the path of a file in the
// per-user folder, the classic engine's save-slot stream names.

#include <cstddef>

// The per-user folder (created when missing) followed by "/" and name, into
// destination. False, with destination empty, when there is no usable folder
// or the path does not fit.
bool BuildUserDataPath(const char* name, char* destination, size_t size);

// "SAVE:Slot%d" in one static buffer that every call overwrites: copy at once.
const char* FormatSaveSlotName(int slot);
