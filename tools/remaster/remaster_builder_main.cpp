// zem_remaster_builder: writes the remastered data files from their readable
// sources and prints built files as the readers see them.
//
//   zem_remaster_builder room <source.room.txt> <out.room>
//   zem_remaster_builder index <source.index.txt> <out> [--classic <classic source>]
//     with --classic, refuses an index that leaves a classic room or costume
//     of that source without a name
//   zem_remaster_builder table <source.csv> <out>
//   zem_remaster_builder costume <source.costume.txt> <out.costume>
//   zem_remaster_builder dump <file>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/classic/classic_source.h"
#include "tools/remaster/builder_files.h"
#include "tools/remaster/classic_coverage.h"
#include "tools/remaster/costume_writer.h"
#include "tools/remaster/index_source.h"
#include "tools/remaster/remaster_dump.h"
#include "tools/remaster/room_source.h"
#include "tools/remaster/table_writer.h"

namespace {

// Returns 2, so that a script can tell a wrong command line from a failed build or dump, which
// returns 1.
int Usage() {
  std::fprintf(stderr,
               "usage: zem_remaster_builder room <source> <out>\n"
               "       zem_remaster_builder index <source> <out> [--classic <classic source>]\n"
               "       zem_remaster_builder table <source.csv> <out>\n"
               "       zem_remaster_builder costume <source> <out.costume>\n"
               "       zem_remaster_builder dump <file>\n");
  return 2;
}

// The output is written only after the source has been read and parsed, so a bad source leaves an
// earlier built file as it was.
int BuildRoom(const char* sourcePath, const char* outPath) {
  std::string text, error;
  if (!ReadWholeFile(sourcePath, &text)) {
    std::fprintf(stderr, "%s: cannot read\n", sourcePath);
    return 1;
  }
  RoomSource room;
  if (!ParseRoomSource(text, &room, &error)) {
    std::fprintf(stderr, "%s: %s\n", sourcePath, error.c_str());
    return 1;
  }
  if (!WriteBuiltFile(outPath, WriteRoomData(room))) {
    std::fprintf(stderr, "%s: cannot write\n", outPath);
    return 1;
  }
  return 0;
}

// classicPath may be null, which skips the coverage check. That check runs before the write, so a
// refused index does not replace the file at outPath.
int BuildIndex(const char* sourcePath, const char* outPath, const char* classicPath) {
  std::string text, error;
  if (!ReadWholeFile(sourcePath, &text)) {
    std::fprintf(stderr, "%s: cannot read\n", sourcePath);
    return 1;
  }
  IndexSource index;
  if (!ParseIndexSource(text, &index, &error)) {
    std::fprintf(stderr, "%s: %s\n", sourcePath, error.c_str());
    return 1;
  }
  if (classicPath != nullptr) {
    std::string classicText;
    classic_builder::ClassicSource classic;
    const std::string path(classicPath);
    // The classic parser also takes the folder its source lies in: "data/game.txt" gives "data",
    // and a bare file name gives "." for the current folder. Only '/' counts as a separator.
    const size_t slash = path.find_last_of('/');
    // The order around || matters: the parser runs only once classicText has been filled.
    if (!ReadWholeFile(classicPath, &classicText) ||
        !classic_builder::ParseClassicSource(classicText, slash == std::string::npos ? "." : path.substr(0, slash),
                                             &classic, &error)) {
      std::fprintf(stderr, "%s: cannot read the classic source: %s\n", classicPath, error.c_str());
      return 1;
    }
    if (!CheckIndexCoversClassic(index, classic, &error)) {
      // Unlike the other messages, this format ends without a newline, so the coverage report has
      // to bring its own line ends.
      std::fprintf(stderr, "%s: the index does not cover %s:\n%s", sourcePath, classicPath, error.c_str());
      return 1;
    }
  }
  if (!WriteBuiltFile(outPath, WriteIndex(index))) {
    std::fprintf(stderr, "%s: cannot write\n", outPath);
    return 1;
  }
  return 0;
}

// The table and costume writers: the source's text in, the file's bytes out;
// a costume's atlases are read beside its source.
int BuildWith(const char* sourcePath, const char* outPath,
              bool (*write)(const std::string& text, const std::string& folder, std::vector<uint8_t>* out,
                            std::string* error)) {
  // Shared by the commands whose writer parses and serializes in one call. write has to fill error
  // when it returns false, as that text is all the user sees besides the path.
  std::string text, error;
  if (!ReadWholeFile(sourcePath, &text)) {
    std::fprintf(stderr, "%s: cannot read\n", sourcePath);
    return 1;
  }
  const std::string path(sourcePath);
  const size_t slash = path.find_last_of('/');
  // For "art/ego.costume.txt" this is "art"; without a slash it is ".", so files beside the source
  // are found in either case.
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
  std::vector<uint8_t> bytes;
  if (!write(text, folder, &bytes, &error)) {
    std::fprintf(stderr, "%s: %s\n", sourcePath, error.c_str());
    return 1;
  }
  if (!WriteBuiltFile(outPath, bytes)) {
    std::fprintf(stderr, "%s: cannot write\n", outPath);
    return 1;
  }
  return 0;
}

// Adapts WriteTableFromCsv to the function pointer type BuildWith expects. A table needs nothing
// but its own text, so the folder is dropped. WriteCostumeFromSource already fits and is passed
// directly.
bool WriteTable(const std::string& text, const std::string&, std::vector<uint8_t>* out, std::string* error) {
  return WriteTableFromCsv(text, out, error);
}

// text comes back holding either the listing or the error message, and ok picks the stream, so a
// redirected stdout receives listings only. The path is passed along with the bytes because
// DumpRemasterFile chooses the format by the ending of the name.
int Dump(const char* path) {
  std::string bytes, text;
  if (!ReadWholeFile(path, &bytes)) {
    std::fprintf(stderr, "%s: cannot read\n", path);
    return 1;
  }
  const bool ok = DumpRemasterFile(path, reinterpret_cast<const uint8_t*>(bytes.data()),
                                   static_cast<uint32_t>(bytes.size()), &text);
  std::fputs(text.c_str(), ok ? stdout : stderr);
  return ok ? 0 : 1;
}

}  // namespace

// Each command is matched together with its exact argument count, program name included, so a
// missing or extra argument ends in Usage and builds nothing. The longest form counts six:
// program, "index", source, out, "--classic" and the classic source.
int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "room") == 0) return BuildRoom(argv[2], argv[3]);
  if (argc == 4 && std::strcmp(argv[1], "index") == 0) return BuildIndex(argv[2], argv[3], nullptr);
  if (argc == 6 && std::strcmp(argv[1], "index") == 0 && std::strcmp(argv[4], "--classic") == 0) {
    return BuildIndex(argv[2], argv[3], argv[5]);
  }
  if (argc == 4 && std::strcmp(argv[1], "table") == 0) return BuildWith(argv[2], argv[3], WriteTable);
  if (argc == 4 && std::strcmp(argv[1], "costume") == 0) return BuildWith(argv[2], argv[3], WriteCostumeFromSource);
  if (argc == 3 && std::strcmp(argv[1], "dump") == 0) return Dump(argv[2]);
  return Usage();
}
