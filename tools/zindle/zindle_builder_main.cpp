// zindle_builder <source file> <output folder>: writes the Zindle index and
// data files of a readable source into <output folder>/zindle/.
#include <cstdio>
#include <string>

#include "tools/classic/source_files.h"
#include "tools/zindle/zindle_data_builder.h"
#include "tools/zindle/zindle_source.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: zindle_builder <source file> <output folder>\n");
    return 2;
  }
  std::string text, error;
  if (!source_files::ReadWholeFile(argv[1], &text)) {
    std::fprintf(stderr, "zindle_builder: cannot read %s\n", argv[1]);
    return 1;
  }
  zindle_builder::ZindleSource source;
  zindle_builder::ZindleData data;
  if (!zindle_builder::ParseZindleSource(text, source_files::FolderOf(argv[1]), &source, &error) ||
      !zindle_builder::BuildZindleData(source, &data, &error) ||
      !zindle_builder::WriteZindleData(data, argv[2], &error)) {
    std::fprintf(stderr, "zindle_builder: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  return 0;
}
