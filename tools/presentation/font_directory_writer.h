#pragma once
// Writes "fonts/fonts.dir" from a readable source: one font a line,
//   <face> <style bits> <size> <font resource name>
// numbers in decimal (or 0x hex), the name up to 31 characters; blank lines and
// lines starting with '#' are skipped. The layout is in
// docs/formats/font-directory.md.

#include <cstdint>
#include <string>
#include <vector>

#include "scene/font_directory.h"

namespace presentation_tools {

bool ParseFontDirectorySource(const std::string& source, std::vector<FontDirectoryEntry>* entries,
                              std::string* error);
// False when a name does not fit its 32 bytes with its zero.
bool WriteFontDirectory(const std::vector<FontDirectoryEntry>& entries, std::vector<uint8_t>* bytes,
                        std::string* error);

}  // namespace presentation_tools
