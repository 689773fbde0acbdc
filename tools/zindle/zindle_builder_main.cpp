// zindle_builder <source file> <output folder>: writes the Zindle index and
// data files of a readable source into <output folder>/zindle/.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/zindle/zindle_data_builder.h"
#include "tools/zindle/zindle_source.h"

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
  if (argc != 3) {
    std::fprintf(stderr, "usage: zindle_builder <source file> <output folder>\n");
    return 2;
  }
  std::string text, error;
  if (!readFile(argv[1], &text)) {
    std::fprintf(stderr, "zindle_builder: cannot read %s\n", argv[1]);
    return 1;
  }
  zindle_builder::ZindleSource source;
  zindle_builder::ZindleData data;
  if (!zindle_builder::ParseZindleSource(text, folderOf(argv[1]), &source, &error) ||
      !zindle_builder::BuildZindleData(source, &data, &error) ||
      !zindle_builder::WriteZindleData(data, argv[2], &error)) {
    std::fprintf(stderr, "zindle_builder: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  return 0;
}
