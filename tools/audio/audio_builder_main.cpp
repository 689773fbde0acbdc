// audio_builder <source file> <output folder>: writes the sound banks and the
// audio mapping that a source file describes.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "tools/audio/audio_source.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: audio_builder <source file> <output folder>\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::fprintf(stderr, "audio_builder: cannot read %s\n", argv[1]);
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::string folder = argv[1];
  const size_t slash = folder.find_last_of('/');
  folder = slash == std::string::npos ? "." : folder.substr(0, slash);
  audiotools::AudioSource source;
  std::string error;
  if (!audiotools::ParseAudioSource(text.str(), folder, &source, &error) ||
      !audiotools::WriteAudioSource(source, argv[2], &error)) {
    std::fprintf(stderr, "audio_builder: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  return 0;
}
