#pragma once
// Files of the remaster builders' commands: a source read whole, and a built
// file written with the folders on its way made and replaced in one step, so
// that a failed build leaves no half file for the next build to trust.

#include <cstdint>
#include <string>
#include <vector>

bool ReadWholeFile(const std::string& path, std::string* bytes);  // false when it cannot be opened
bool WriteBuiltFile(const std::string& path, const std::vector<uint8_t>& bytes);  // false when any step failed
