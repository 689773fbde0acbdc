// classic_asm <data source> <script file> <output folder>: reads a classic data
// source, adds the assembled scripts of the script file and writes the classic
// data files under the output folder.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/classic/classic_data_builder.h"
#include "tools/classic/classic_source.h"
#include "tools/classic_asm/script_assembler.h"

namespace {

bool readFile(const std::string& path, std::string* text) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::ostringstream buffer;
  buffer << file.rdbuf();
  *text = buffer.str();
  return true;
}

std::string folderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: classic_asm <data source> <script file> <output folder>\n");
    return 2;
  }
  std::string sourceText, scriptText, error;
  if (!readFile(argv[1], &sourceText)) {
    std::fprintf(stderr, "classic_asm: cannot read %s\n", argv[1]);
    return 1;
  }
  if (!readFile(argv[2], &scriptText)) {
    std::fprintf(stderr, "classic_asm: cannot read %s\n", argv[2]);
    return 1;
  }
  classic_builder::ClassicSource source;
  if (!classic_builder::ParseClassicSource(sourceText, folderOf(argv[1]), &source, &error)) {
    std::fprintf(stderr, "classic_asm: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  std::vector<classic_asm::AssembledUnit> units;
  if (!classic_asm::AssembleUnits(scriptText, &units, &error) || !classic_asm::AddUnitsToSource(units, &source, &error)) {
    std::fprintf(stderr, "classic_asm: %s: %s\n", argv[2], error.c_str());
    return 1;
  }
  classic_builder::ClassicData data;
  if (!classic_builder::BuildClassicData(source, &data, &error) ||
      !classic_builder::WriteClassicData(data, argv[3], &error)) {
    std::fprintf(stderr, "classic_asm: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
