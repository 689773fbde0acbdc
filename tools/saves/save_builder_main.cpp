// save_builder: writes one save file from its description.
//   save_builder <description> <output>
// The description is "key value" lines (docs/formats/saves.md); the output is
// "global.gsv", a game slot or a Zindle slot in the version the description names.

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "tools/saves/save_writer.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: save_builder <description> <output>\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::fprintf(stderr, "save_builder: cannot read %s\n", argv[1]);
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  auto description = std::make_unique<save_builder::SaveDescription>();
  std::string error;
  save_builder::Bytes bytes;
  if (!save_builder::ParseDescription(text.str(), description.get(), &error) ||
      !save_builder::BuildFile(*description, &bytes, &error)) {
    std::fprintf(stderr, "save_builder: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "save_builder: cannot write %s\n", argv[2]);
    return 1;
  }
  std::printf("save_builder: %zu bytes written to %s\n", bytes.size(), argv[2]);
  return 0;
}
