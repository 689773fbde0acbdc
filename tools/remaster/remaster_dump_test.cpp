// The builder's dump: the file name picks the reader, a file the reader
// refuses prints the reader's message and fails, and an unknown name fails.
#include "tools/remaster/remaster_dump.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/remaster/costume_writer.h"
#include "tools/remaster/table_writer.h"

namespace {

std::vector<uint8_t> Costume() {
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_TRUE(WriteCostumeFromSource("costume ego\nscale 2 3\nlimb 1\ngroup 0 15\n  track 1\n", ".", &bytes, &error))
      << error;
  return bytes;
}

std::vector<uint8_t> Table() {
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_TRUE(WriteTableFromCsv("id,use:condition,verb\n101,state 101,2\n100,,1\n", &bytes, &error)) << error;
  return bytes;
}

TEST(RemasterDumpTest, TheNamePicksTheReader) {
  const std::vector<uint8_t> costume = Costume();
  const std::vector<uint8_t> table = Table();
  struct Case {
    const char* name;
    const std::vector<uint8_t>* bytes;
    bool ok;
    const char* printed;  // a line the dump must hold
  } cases[] = {
      {"costumes/ego.costume", &costume, true, "costume ego\nscale 2 3\nlimb 1\n"},
      {"hints/objects.table.csv", &table, true, "id,use:condition,verb\n100,,1\n101,(state 101),2\n"},
      {"data/other.table", &table, true, "101,(state 101),2\n"},
      // The wrong reader for the bytes: its refusal is printed.
      {"hints/objects.costume", &table, false, "objects.costume"},
      {"costumes/ego.table.csv", &costume, false, "ego.table.csv"},
      {"costumes/ego.png", &costume, false, "not a remastered data file"},
  };
  for (const Case& c : cases) {
    std::string text;
    EXPECT_EQ(DumpRemasterFile(c.name, c.bytes->data(), static_cast<uint32_t>(c.bytes->size()), &text), c.ok) << c.name;
    EXPECT_NE(text.find(c.printed), std::string::npos) << c.name << ":\n" << text;
  }
}

TEST(RemasterDumpTest, ACutShortFileFailsWithTheReadersMessage) {
  const std::vector<uint8_t> costume = Costume();
  const std::vector<uint8_t> table = Table();
  for (const auto& [name, bytes] : {std::pair{"ego.costume", &costume}, std::pair{"objects.table.csv", &table}}) {
    std::string text;
    EXPECT_FALSE(DumpRemasterFile(name, bytes->data(), static_cast<uint32_t>(bytes->size() / 2), &text)) << name;
    EXPECT_EQ(text.rfind(name, 0), 0u) << text;  // the message names the file first
  }
}

}  // namespace
