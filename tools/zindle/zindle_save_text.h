#pragma once
// Zindle saved games as readable text (docs/formats/zindle-save.md, "The
// description"): a writer that makes a stream image from a description
// (hand-made games, format-0 games, damaged ones) and a dumper that lists an
// image in the same language, so a dump can be written back.

#include <cstdint>
#include <string>
#include <vector>

namespace zindle_save {

// An unscrambled stream image from a description; false with "line n: ..." otherwise.
bool WriteSaveFromText(const std::string& text, std::vector<uint8_t>* image, std::string* error);

// The description of an unscrambled image; false with the reader's reason when it is refused.
bool DumpSave(const std::vector<uint8_t>& image, std::string* out, std::string* error);

// A slot file's bytes: the image XORed with the data key, padded with zeros to 8,192 bytes.
std::vector<uint8_t> ScrambleForSlot(const std::vector<uint8_t>& image);
// The unscrambled image of a slot file (its first L bytes; all of it when L is past the end).
std::vector<uint8_t> UnscrambleSlot(const std::vector<uint8_t>& slot);

}  // namespace zindle_save
