#pragma once
// The headless runners' save slots: a slot's file read as the program reads a
// saved game, a regular file only and never waited on (a named pipe in a
// slot's place would hold the run for good).

#include <string>
#include <vector>

namespace slot_file {

// Reads the file at `path` into `bytes`, whose size stays (the part past the
// file, or all of it when the file cannot be read whole, is zero). False when
// it could not be read whole; then *why (may be null) says why: missing, not a
// file, not opened, or the read fell short.
bool ReadSlotFile(const std::string& path, std::vector<char>* bytes, std::string* why);

}  // namespace slot_file
