// packer: builds a packed archive from every file under a folder.
//   packer [--store | --compress] <folder> <archive>
// By default each member is compressed when that makes it smaller.

#include <cstdio>
#include <cstring>
#include <string>

#include "tools/packer/packed_archive_writer.h"

int main(int argc, char** argv) {
  packer::Storage storage = packer::Storage::kAuto;
  int arg = 1;
  if (arg < argc && std::strcmp(argv[arg], "--store") == 0) {
    storage = packer::Storage::kStored;
    ++arg;
  } else if (arg < argc && std::strcmp(argv[arg], "--compress") == 0) {
    storage = packer::Storage::kCompressed;
    ++arg;
  }
  if (argc - arg != 2) {
    std::fprintf(stderr, "usage: packer [--store | --compress] <folder> <archive>\n");
    return 2;
  }
  packer::PackedArchiveWriter writer;
  std::string error;
  if (!writer.AddFolder(argv[arg], storage, &error) || !writer.WriteFile(argv[arg + 1], &error)) {
    std::fprintf(stderr, "packer: %s\n", error.c_str());
    return 1;
  }
  std::printf("packer: %zu members written to %s\n", writer.GetMemberCount(), argv[arg + 1]);
  return 0;
}
