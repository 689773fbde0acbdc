// classic_builder: writes the classic data files from a readable source.
//   classic_builder <source file> <output folder>
// The output folder receives classic/en/quorbant.000, the disk files, loose
// room files and, when the source has texts or replacement charsets,
// localization/classicloc.bin and localization/classicchr.bin.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/classic/classic_data_builder.h"
#include "tools/classic/classic_source.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: classic_builder <source file> <output folder>\n");
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "classic_builder: cannot read '%s'\n", argv[1]);
    return 1;
  }
  std::stringstream text;
  text << file.rdbuf();
  classic_builder::ClassicSource source;
  classic_builder::ClassicData data;
  std::string error;
  const std::string base = std::filesystem::path(argv[1]).parent_path().string();
  if (!classic_builder::ParseClassicSource(text.str(), base, &source, &error) ||
      !classic_builder::BuildClassicData(source, &data, &error) ||
      !classic_builder::WriteClassicData(data, argv[2], &error)) {
    std::fprintf(stderr, "classic_builder: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  return 0;
}
