// zem_remaster_builder: writes the remastered data files from their readable
// sources and prints built files as the readers see them.
//
//   zem_remaster_builder room <source.room.txt> <out.room>
//   zem_remaster_builder index <source.index.txt> <out>
//   zem_remaster_builder dump <file>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/remaster/remaster_dump.h"
#include "tools/remaster/index_source.h"
#include "tools/remaster/room_source.h"

namespace {

bool ReadFile(const char* path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

bool WriteFile(const char* path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

int Usage() {
  std::fprintf(stderr,
               "usage: zem_remaster_builder room <source> <out>\n"
               "       zem_remaster_builder index <source> <out>\n"
               "       zem_remaster_builder dump <file>\n");
  return 2;
}

int BuildRoom(const char* sourcePath, const char* outPath) {
  std::string text, error;
  if (!ReadFile(sourcePath, &text)) {
    std::fprintf(stderr, "%s: cannot read\n", sourcePath);
    return 1;
  }
  RoomSource room;
  if (!ParseRoomSource(text, &room, &error)) {
    std::fprintf(stderr, "%s: %s\n", sourcePath, error.c_str());
    return 1;
  }
  if (!WriteFile(outPath, WriteRoomData(room))) {
    std::fprintf(stderr, "%s: cannot write\n", outPath);
    return 1;
  }
  return 0;
}

int BuildIndex(const char* sourcePath, const char* outPath) {
  std::string text, error;
  if (!ReadFile(sourcePath, &text)) {
    std::fprintf(stderr, "%s: cannot read\n", sourcePath);
    return 1;
  }
  IndexSource index;
  if (!ParseIndexSource(text, &index, &error)) {
    std::fprintf(stderr, "%s: %s\n", sourcePath, error.c_str());
    return 1;
  }
  if (!WriteFile(outPath, WriteIndex(index))) {
    std::fprintf(stderr, "%s: cannot write\n", outPath);
    return 1;
  }
  return 0;
}

int Dump(const char* path) {
  std::string bytes, text;
  if (!ReadFile(path, &bytes)) {
    std::fprintf(stderr, "%s: cannot read\n", path);
    return 1;
  }
  const bool ok = DumpRemasterFile(path, reinterpret_cast<const uint8_t*>(bytes.data()),
                                   static_cast<uint32_t>(bytes.size()), &text);
  std::fputs(text.c_str(), ok ? stdout : stderr);
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "room") == 0) return BuildRoom(argv[2], argv[3]);
  if (argc == 4 && std::strcmp(argv[1], "index") == 0) return BuildIndex(argv[2], argv[3]);
  if (argc == 3 && std::strcmp(argv[1], "dump") == 0) return Dump(argv[2]);
  return Usage();
}
