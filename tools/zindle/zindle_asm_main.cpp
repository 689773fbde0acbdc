// zindle_asm <data source> <script file> <output folder>: reads a Zindle data
// source, adds the assembled scripts, room code and verb code of the script
// file and writes the Zindle data files under <output folder>/zindle/.
#include <cstdio>
#include <string>

#include "tools/classic/source_files.h"
#include "tools/zindle/zindle_assembler.h"
#include "tools/zindle/zindle_data_builder.h"
#include "tools/zindle/zindle_source.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: zindle_asm <data source> <script file> <output folder>\n");
    return 2;
  }
  std::string sourceText, scriptText, error;
  if (!source_files::ReadWholeFile(argv[1], &sourceText) || !source_files::ReadWholeFile(argv[2], &scriptText)) {
    std::fprintf(stderr, "zindle_asm: cannot read %s or %s\n", argv[1], argv[2]);
    return 1;
  }
  zindle_builder::ZindleSource source;
  if (!zindle_builder::ParseZindleSource(sourceText, source_files::FolderOf(argv[1]), &source, &error)) {
    std::fprintf(stderr, "zindle_asm: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  std::vector<zindle_asm::AssembledUnit> units;
  if (!zindle_asm::AssembleUnits(scriptText, &units, &error) || !zindle_asm::AddUnitsToSource(units, &source, &error)) {
    std::fprintf(stderr, "zindle_asm: %s: %s\n", argv[2], error.c_str());
    return 1;
  }
  zindle_builder::ZindleData data;
  if (!zindle_builder::BuildZindleData(source, &data, &error) || !zindle_builder::WriteZindleData(data, argv[3], &error)) {
    std::fprintf(stderr, "zindle_asm: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
