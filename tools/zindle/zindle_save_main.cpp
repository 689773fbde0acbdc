// zindle_save write <description> <slot file>: writes a Zindle saved game
// (scrambled, 8,192 bytes) from a readable description.
// zindle_save dump <slot file>: prints a slot file's game as a description,
// or why the interpreter would refuse it.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tools/classic/source_files.h"
#include "tools/zindle/zindle_save_text.h"

namespace {

int usage() {
  std::fprintf(stderr, "usage: zindle_save write <description> <slot file> | zindle_save dump <slot file>\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  const std::string command = argv[1];
  std::string bytes, error;
  if (command == "write" && argc == 4) {
    if (!source_files::ReadWholeFile(argv[2], &bytes)) {
      std::fprintf(stderr, "zindle_save: cannot read %s\n", argv[2]);
      return 1;
    }
    std::vector<uint8_t> image;
    if (!zindle_save::WriteSaveFromText(bytes, &image, &error)) {
      std::fprintf(stderr, "zindle_save: %s: %s\n", argv[2], error.c_str());
      return 1;
    }
    const std::vector<uint8_t> slot = zindle_save::ScrambleForSlot(image);
    std::ofstream out(argv[3], std::ios::binary);
    out.write(reinterpret_cast<const char*>(slot.data()), static_cast<std::streamsize>(slot.size()));
    if (!out) {
      std::fprintf(stderr, "zindle_save: cannot write %s\n", argv[3]);
      return 1;
    }
    return 0;
  }
  if (command == "dump" && argc == 3) {
    if (!source_files::ReadWholeFile(argv[2], &bytes)) {
      std::fprintf(stderr, "zindle_save: cannot read %s\n", argv[2]);
      return 1;
    }
    const std::vector<uint8_t> image = zindle_save::UnscrambleSlot(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    std::string text;
    if (!zindle_save::DumpSave(image, &text, &error)) {
      std::printf("refused: %s\n", error.c_str());
      return 1;
    }
    std::fputs(text.c_str(), stdout);
    return 0;
  }
  return usage();
}
