#include "tools/classic/slot_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// A kernel file states a size (a page) larger than what reading it gives.
std::string aFileThatReadsShort() {
  for (const char* path : {"/sys/devices/system/cpu/online", "/sys/kernel/mm/transparent_hugepage/enabled",
                           "/sys/devices/system/node/node0/meminfo"}) {
    struct stat about {};
    std::ifstream file(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (stat(path, &about) == 0 && S_ISREG(about.st_mode) && file && bytes.size() < static_cast<size_t>(about.st_size)) {
      return path;
    }
  }
  return "";
}

// A slot's file that reads shorter than its size is not a saved game: the
// runner's slot is empty and says why (it was taken as whole, its tail zeros).
TEST(SlotFile, AFileThatReadsShortIsNotTakenAsWhole) {
  const std::string path = aFileThatReadsShort();
  if (path.empty()) GTEST_SKIP() << "no kernel file here reads shorter than its stated size";
  std::vector<char> bytes(64 * 1024, 'x');
  std::string why;
  EXPECT_FALSE(slot_file::ReadSlotFile(path, &bytes, &why)) << path;
  EXPECT_EQ(why, "reading it fell short") << path;
  EXPECT_EQ(bytes, std::vector<char>(64 * 1024, 0)) << "a slot that could not be read is empty";
}

TEST(SlotFile, AWholeFileFillsTheSlotsStartAndZerosTheRest) {
  char pattern[] = "/tmp/zem_slot_XXXXXX";
  const std::string folder = mkdtemp(pattern);
  std::ofstream(folder + "/savegame.001", std::ios::binary) << "game";
  std::vector<char> bytes(8, 'x');
  std::string why;
  EXPECT_TRUE(slot_file::ReadSlotFile(folder + "/savegame.001", &bytes, &why)) << why;
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), std::string("game\0\0\0\0", 8));
  EXPECT_FALSE(slot_file::ReadSlotFile(folder + "/savegame.002", &bytes, &why));
  EXPECT_EQ(why, "the file is missing");
  std::remove((folder + "/savegame.001").c_str());
  rmdir(folder.c_str());
}

}  // namespace
