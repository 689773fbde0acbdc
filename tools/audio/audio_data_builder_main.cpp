// audio_data_builder <source file> <output file>: writes the audio design-data
// blob ("audiosettingsdata", "audiowavebankdata" or "audiosoundbankdata") that
// a readable source describes, and checks it as the loader will.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "audio/audio_data_blob.h"
#include "tools/audio/audio_data_writer.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: audio_data_builder <source file> <output file>\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::fprintf(stderr, "audio_data_builder: cannot read %s\n", argv[1]);
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  audiodata::Kind kind = audiodata::Kind::kSettings;
  audiotools::DataRecord root;
  std::vector<uint8_t> bytes;
  std::string error;
  if (!audiotools::ParseAudioData(text.str(), &kind, &root, &error) || !audiotools::WriteAudioData(root, &bytes, &error) ||
      !ValidateAudioData(kind, bytes.data(), static_cast<uint32_t>(bytes.size()), &error)) {
    std::fprintf(stderr, "audio_data_builder: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "audio_data_builder: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
