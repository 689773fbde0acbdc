// localization_builder <source> <output>: writes a localization table file.
//   <code>.uitext.txt -> <code>.uitext.info (interface texts)
//   <code>.speech.txt -> <code>.speech.info (spoken lines)
// The kind follows the source's name.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/localization/localization_writer.h"

namespace {

// The size test comes first because a text shorter than the tail would make the subtraction wrap
// around.
bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

// Returns 2 for a wrong call or an unknown kind of name, 1 when reading, parsing or writing fails,
// and 0 once the table is written.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: localization_builder <code>.uitext.txt|<code>.speech.txt <output>\n");
    return 2;
  }
  const std::string sourcePath = argv[1];
  // Binary mode hands over the bytes unchanged; the parsers trim a carriage return at a line's end
  // themselves.
  std::ifstream in(sourcePath, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "localization_builder: cannot read %s\n", argv[1]);
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();
  std::string error;
  std::vector<uint8_t> bytes;
  if (EndsWith(sourcePath, ".uitext.txt")) {
    std::vector<localization_builder::TextPair> pairs;
    if (!localization_builder::ParseTextSource(text.str(), &pairs, &error)) {
      std::fprintf(stderr, "localization_builder: %s: %s\n", argv[1], error.c_str());
      return 1;
    }
    bytes = localization_builder::WriteTextTable(pairs);
  } else if (EndsWith(sourcePath, ".speech.txt")) {
    std::vector<localization_builder::SpeechEntry> entries;
    if (!localization_builder::ParseSpeechSource(text.str(), &entries, &error)) {
      std::fprintf(stderr, "localization_builder: %s: %s\n", argv[1], error.c_str());
      return 1;
    }
    bytes = localization_builder::WriteSpeechTable(entries);
  } else {
    std::fprintf(stderr, "localization_builder: %s: the name must end in .uitext.txt or .speech.txt\n", argv[1]);
    return 2;
  }
  // The output is opened only after the source has parsed, so a faulty source leaves an existing
  // table as it was.
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Flushing brings out errors of buffered writes, such as a full disk, while they can still
  // change the exit status. A failed open is caught here too, since the stream stays in its failed
  // state.
  if (!out.flush()) {
    std::fprintf(stderr, "localization_builder: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
