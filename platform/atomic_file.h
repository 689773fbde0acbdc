#pragma once
// Replacing a file in one step, so that a reader (or a crash) never sees a
// half-written file: the bytes go into a temporary file in the same folder,
// which is flushed to the device, renamed over the name, and the folder is
// flushed so that the rename itself lasts. On any failure the old file stays
// as it was and the temporary file is removed. Every file the program keeps
// for the user (saves, settings) is written through here.

#include <cstdint>

namespace platform {

// False when any step failed (errno tells which); the old file is untouched then.
bool WriteFileAtomically(const char* name, const void* data, uint64_t size);

}  // namespace platform
