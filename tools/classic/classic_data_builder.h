#pragma once
// Builds the classic data files from a ClassicSource: the index with every
// directory, one disk file per disk number with its room offset list, loose
// room files and the classic localisation table. Every offset is computed here;
// a source that breaks a limit the engine enforces is refused with a message.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/classic/classic_source.h"

namespace classic_builder {

struct ClassicData {
  std::vector<uint8_t> index;                               // scrambled
  std::map<int, std::vector<uint8_t>> disks;                // disk number -> scrambled disk file
  std::map<std::string, std::vector<uint8_t>> looseRooms;   // room name -> plain room file
  std::vector<uint8_t> localization;                        // empty when the source has no texts
  std::vector<uint8_t> replacementCharsets;                 // empty when the source replaces no charset
  std::vector<uint8_t> digitalSoundFile;                    // "classic/monster.sou" (written even without effects)
};

// False with a message naming the offending source line or value.
bool BuildClassicData(const ClassicSource& source, ClassicData* data, std::string* error);

// Builds "classicloc.bin" from the texts alone (sorted by key hash).
bool BuildClassicLocalization(const std::vector<SourceText>& texts, std::vector<uint8_t>* out, std::string* error);

// Builds "classicchr.bin": the offset table, then each replacement's block once.
std::vector<uint8_t> BuildReplacementCharsets(const std::vector<SourceReplacementCharset>& charsets);

// File names relative to the data folder, as the engine opens them (lower case, '/').
std::string IndexFileName();
std::string DiskFileName(int disk);
std::string LooseRoomFileName(const std::string& roomName);
std::string LocalizationFileName();
std::string ReplacementCharsetsFileName();
std::string DigitalSoundFileName();

// Writes every file under folder (creating sub-folders).
bool WriteClassicData(const ClassicData& data, const std::string& folder, std::string* error);

// The block format: tag, big-endian length with the 8 header bytes, contents.
std::vector<uint8_t> MakeBlock(uint32_t tag, const std::vector<uint8_t>& contents);

}  // namespace classic_builder
