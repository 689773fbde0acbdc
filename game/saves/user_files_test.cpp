/*
 * Checks that slot names share one buffer and hold the longest int, then builds paths in a
 * temporary folder. XDG_DATA_HOME points there for the length of the test and is put back
 * afterwards.
 */
#include "game/saves/user_files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

TEST(UserFiles, SaveSlotNameIsOneBufferThatEachCallOverwrites) {
  const char* first = FormatSaveSlotName(3);
  EXPECT_STREQ(first, "SAVE:Slot3");
  // The lowest int, written as a subtraction because 2147483648 does not fit an int. It gives the
  // longest name: 20 characters and the closing zero.
  const char* second = FormatSaveSlotName(-2147483647 - 1);
  EXPECT_EQ(first, second);
  EXPECT_STREQ(first, "SAVE:Slot-2147483648");
}

TEST(UserFiles, UserDataPathLiesInTheCreatedPerUserFolder) {
  const std::filesystem::path home = std::filesystem::temp_directory_path() / "zem_user_files_test";
  std::filesystem::remove_all(home);
  const char* previous = std::getenv("XDG_DATA_HOME");
  // Copied because the later setenv may invalidate the text getenv returned; previous itself then
  // only tells whether the variable was set.
  const std::string saved = previous != nullptr ? previous : "";
  setenv("XDG_DATA_HOME", home.c_str(), 1);
  char path[512];
  ASSERT_TRUE(BuildUserDataPath("Settings.ini", path, sizeof(path)));
  EXPECT_EQ(std::string(path), (home / "Fallowmere/Zembrolia/Settings.ini").string());
  EXPECT_TRUE(std::filesystem::is_directory(home / "Fallowmere/Zembrolia"));
  char tiny[8];
  EXPECT_FALSE(BuildUserDataPath("Settings.ini", tiny, sizeof(tiny)));
  EXPECT_EQ(tiny[0], 0);
  // The path and its closing zero fit exactly; one byte less would cut its last letter.
  std::vector<char> exact(std::strlen(path) + 1), cut(std::strlen(path));
  EXPECT_TRUE(BuildUserDataPath("Settings.ini", exact.data(), exact.size()));
  EXPECT_STREQ(exact.data(), path);
  EXPECT_FALSE(BuildUserDataPath("Settings.ini", cut.data(), cut.size()));
  EXPECT_EQ(cut[0], 0);
  if (previous != nullptr) setenv("XDG_DATA_HOME", saved.c_str(), 1); else unsetenv("XDG_DATA_HOME");
  std::filesystem::remove_all(home);
}

}  // namespace
