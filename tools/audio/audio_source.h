#pragma once
// The readable source of sound banks and the audio mapping (demo/demo.audio,
// docs/formats/audio-source.md): one directive per line, '#' starts a comment.
//   bank <file>                                       a bank, relative to the output folder
//   effects <pcm|vorbis> <rate>                       the 270 effect names in bank order, as short tones
//   sound <name> <pcm|vorbis> <rate> <channels> <signal...>
//     signals: tone <sine|square|saw|noise> <hertz> <ms> [gain]
//              sweep <from hertz> <to hertz> <ms> [gain]
//              melody <ms per note> <gain> <hertz>...  (0 hertz rests)
//              wav <file relative to the source>
//   mapping <file>                                    the audio mapping file
//   map <number> <name> <classic-effect 0|1>
//   empty <number>                                    an empty mapping slot

#include <string>
#include <vector>

#include "tools/audio/bank_writer.h"
#include "tools/audio/mapping_writer.h"

namespace audiotools {

struct BankSource {
  std::string file;
  std::vector<BankSound> sounds;
};

struct AudioSource {
  std::vector<BankSource> banks;
  std::string mappingFile;
  std::vector<MappingRecord> mapping;
};

// folder: where "wav" files are found. False with "line N: reason".
bool ParseAudioSource(const std::string& text, const std::string& folder, AudioSource* source, std::string* error);

// Writes every bank and the mapping under outputFolder (creating folders).
bool WriteAudioSource(const AudioSource& source, const std::string& outputFolder, std::string* error);

}  // namespace audiotools
