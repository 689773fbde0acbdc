// presentation_builder: writes the room presentation's formats from readable sources.
//   presentation_builder fontdir|clipdata|bundle|credits <source> <output>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/presentation/bundle_writer.h"
#include "tools/presentation/clip_data_writer.h"
#include "tools/presentation/credits_writer.h"
#include "tools/presentation/font_directory_writer.h"

namespace {

// Binary mode keeps line ends as they are stored. An empty file succeeds with empty text, as only
// the opening is checked.
bool ReadText(const char* path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  *text = buffer.str();
  return true;
}

// A stream that failed to open stays failed through the write, so the one result covers both.
bool WriteBytes(const char* path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

int Usage() {
  std::fprintf(stderr, "usage: presentation_builder fontdir|clipdata|bundle|credits <source> <output>\n");
  return 2;
}

}  // namespace

// Exits with 0 when the output is written, 1 when reading, building or writing fails, and 2 for
// wrong usage. The output is opened only after a successful build, so a bad source leaves an
// existing output file untouched.
int main(int argc, char** argv) {
  if (argc != 4) return Usage();
  const std::string command = argv[1];
  std::string source, error;
  if (!ReadText(argv[2], &source)) {
    std::fprintf(stderr, "presentation_builder: cannot read %s\n", argv[2]);
    return 1;
  }
  std::vector<uint8_t> bytes;
  bool built = false;
  if (command == "fontdir") {
    std::vector<FontDirectoryEntry> entries;
    // The directory is written only if parsing succeeded, so error holds the message of the step
    // that failed. This writer can fail itself; the other three return their bytes directly.
    built = presentation_tools::ParseFontDirectorySource(source, &entries, &error) &&
            presentation_tools::WriteFontDirectory(entries, &bytes, &error);
  } else if (command == "clipdata") {
    presentation_tools::ClipDataSource clip;
    built = presentation_tools::ParseClipDataSource(source, &clip, &error);
    if (built) bytes = presentation_tools::WriteClipData(clip);
  } else if (command == "bundle") {
    presentation_tools::BundleSource bundle;
    built = presentation_tools::ParseBundleSource(source, &bundle, &error);
    if (built) bytes = presentation_tools::WriteBundle(bundle);
  } else if (command == "credits") {
    presentation_tools::CreditsSource credits;
    built = presentation_tools::ParseCreditsSource(source, &credits, &error);
    if (built) bytes = presentation_tools::WriteCredits(credits);
  } else {
    // The source has been read by now, so an unreadable path is reported before an unknown
    // command.
    return Usage();
  }
  if (!built) {
    std::fprintf(stderr, "presentation_builder: %s: %s\n", argv[2], error.c_str());
    return 1;
  }
  if (!WriteBytes(argv[3], bytes)) {
    std::fprintf(stderr, "presentation_builder: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
