// classic_asm <data source> <script file> <output folder>: reads a classic data
// source, adds the assembled scripts of the script file and writes the classic
// data files under the output folder.
#include <cstdio>
#include <string>

#include "tools/classic/classic_data_builder.h"
#include "tools/classic/classic_source.h"
#include "tools/classic/source_files.h"
#include "tools/classic_asm/script_assembler.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: classic_asm <data source> <script file> <output folder>\n");
    return 2;
  }
  std::string sourceText, scriptText, error;
  if (!source_files::ReadWholeFile(argv[1], &sourceText)) {
    std::fprintf(stderr, "classic_asm: cannot read %s\n", argv[1]);
    return 1;
  }
  if (!source_files::ReadWholeFile(argv[2], &scriptText)) {
    std::fprintf(stderr, "classic_asm: cannot read %s\n", argv[2]);
    return 1;
  }
  classic_builder::ClassicSource source;
  if (!classic_builder::ParseClassicSource(sourceText, source_files::FolderOf(argv[1]), &source, &error)) {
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
