#pragma once
// Test data for the classic engine's tests, written by the classic data
// builder: a small game with three rooms (two on disk 1, one loose), scripts,
// a charset and a costume stub, in a fresh folder that becomes the working
// folder for the test. Header-only so that engine tests can use it.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/byte_order.h"
#include "tools/classic/classic_data_builder.h"
#include "tools/classic/classic_source.h"

namespace classic_builder {

inline const char* StandardTestSource() {
  return R"(# three rooms: 1 and 2 on disk 1, 3 loose
maxs variables=200 bit-variables=256 room-objects=50 arrays=20 verbs=30 flobjects=10 inventory=40
maxs rooms=10 scripts=20 sounds=10 charsets=5 costumes=10 objects=100
room 1 name=intro disk=1 width=320 height=144
room 2 name=street disk=1 width=640 height=144 objects=3
room 3 name=cellar loose width=480 height=144
chunk 2 tag=TRNS hex=05
script 1 room=1 hex=0102030405
script 2 room=2 text="second script"
script 7 room=3 size=40
charset 1 room=1 size=300
costume 4 room=2 tag=ANIM hex=aabbccdd
object 17 owner=3 state=2 class=0x80000001
array 91 a=0 b=63 kind=byte
array 92 a=0 b=63 kind=byte
array 100 a=4 b=9 kind=word
text "Hello" fr="Bonjour" it="Ciao" de="Hallo" es="Hola"
)";
}

// Builds a source, failing loudly when the builder refuses it.
inline ClassicData BuildTestData(const std::string& sourceText) {
  ClassicSource source;
  ClassicData data;
  std::string error;
  if (!ParseClassicSource(sourceText, "", &source, &error) || !BuildClassicData(source, &data, &error)) {
    std::fprintf(stderr, "test data refused: %s\n", error.c_str());
    std::abort();
  }
  return data;
}

// A fresh folder made the working folder for the lifetime of the object.
class ScopedDataFolder {
 public:
  ScopedDataFolder() {
    char pattern[] = "/tmp/zem_classic_XXXXXX";
    folder_ = mkdtemp(pattern);
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_);
  }
  ~ScopedDataFolder() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    std::filesystem::remove_all(folder_, ignored);
  }
  ScopedDataFolder(const ScopedDataFolder&) = delete;
  ScopedDataFolder& operator=(const ScopedDataFolder&) = delete;

  void Write(const ClassicData& data) {
    std::string error;
    if (!WriteClassicData(data, folder_, &error)) std::abort();
  }
  void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::filesystem::path path = std::filesystem::path(folder_) / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  void Remove(const std::string& name) { std::filesystem::remove(std::filesystem::path(folder_) / name); }
  const std::string& path() const { return folder_; }

 private:
  std::string folder_;
  std::filesystem::path previous_;
};

// Byte positions of the blocks of a scrambled index, for tests that damage one.
struct IndexBlockSpan {
  uint32_t tag;
  size_t start;
  size_t length;
};

inline std::vector<IndexBlockSpan> IndexBlocks(const std::vector<uint8_t>& scrambledIndex, uint8_t key) {
  std::vector<uint8_t> plain = scrambledIndex;
  for (uint8_t& b : plain) b ^= key;
  std::vector<IndexBlockSpan> blocks;
  for (size_t at = 0; at + 8 <= plain.size();) {
    const uint32_t length = qon::LoadBE32(plain.data() + at + 4);
    blocks.push_back({qon::LoadLE32(plain.data() + at), at, length});
    if (length < 8) break;
    at += length;
  }
  return blocks;
}

}  // namespace classic_builder
