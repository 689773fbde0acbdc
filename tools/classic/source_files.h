#pragma once
// File helpers of the data builders' command-line programs.

#include <string>

namespace source_files {

// The whole file as bytes; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string* bytes);

// The folder part of a path ("" for a bare name): a source's pictures and
// sounds are named relative to the source's own folder.
std::string FolderOf(const std::string& path);

}  // namespace source_files
