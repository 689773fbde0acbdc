/*
 * Exercises the file shim through its static calls, first directly and then through the engine's
 * own file functions. The fixture lends the shim two small global buffers as save slots and a
 * scratch data folder as the disk. It takes back callbacks, registered files and engine state
 * after each test, because these outlive a fixture object. The tests then follow bytes from a
 * write into a slot or a disk file, and from a registered memory copy back to a reader.
 */
#include "classic/host/classic_file_shim.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "classic/engine/data_files.h"
#include "classic/engine/engine_io.h"
#include "classic/engine/vrask_state.h"
#include "tools/classic/classic_test_data.h"

namespace {

using classic_builder::ScopedDataFolder;

char g_slots[4][16];
// Hands the shim a pointer to the slot's storage, so the tests can inspect g_slots after a write.
// Slots run from 0 to 3; "SAVE:Slot9" is well formed but has no buffer here.
bool classicSlot(int slot, char** buffer, uint32_t* size) {
  if (slot < 0 || slot >= 4) return false;
  *buffer = g_slots[slot];
  *size = sizeof(g_slots[slot]);
  return true;
}
char g_earlierSlot[8];
bool earlierGameSlot(int slot, char** buffer, uint32_t* size) {
  // Only 101 has a buffer, so "SAVE_ZL:7" must fail to open.
  if (slot != 101) return false;
  *buffer = g_earlierSlot;
  *size = sizeof(g_earlierSlot);
  return true;
}

std::string readText(ClassicFileHandle* handle) {
  char buffer[64] = {};
  // Asks for at most 63 bytes and builds the string from the count returned, so zero bytes inside
  // the data would survive.
  const uint32_t got = ClassicFileShim::Read(buffer, sizeof(buffer) - 1, handle);
  return std::string(buffer, got);
}

class ClassicFileShimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The buffers are globals, so bytes left by an earlier test would otherwise still be there.
    std::memset(g_slots, 0, sizeof(g_slots));
    ClassicFileShim::SetSaveStreamCallbacks(classicSlot, earlierGameSlot);
  }
  void TearDown() override {
    ClassicFileShim::SetSaveStreamCallbacks(nullptr, nullptr);
    ClassicFileShim::FreeMemoryFiles();
    vrask::resetVraskState();
    // Checked after every test, so a handle left open fails the test that leaked it.
    EXPECT_EQ(ClassicFileShim::OpenHandleCount(), 0);
  }
  ScopedDataFolder folder_;
};

TEST_F(ClassicFileShimTest, SaveSlotStreamsWriteIntoTheSlotBufferAndNeverGrow) {
  ClassicFileHandle* slot = ClassicFileShim::Open("SAVE:Slot3", 1);
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(ClassicFileShim::Write("0123456789", 10, slot), 10u);
  EXPECT_EQ(ClassicFileShim::Write("abcdefghij", 10, slot), 6u);  // the slot holds 16 bytes
  ClassicFileShim::Close(slot);
  EXPECT_EQ(std::string(g_slots[3], 16), "0123456789abcdef");

  ClassicFileHandle* earlier = ClassicFileShim::Open("SAVE_ZL:101", 0);
  ASSERT_NE(earlier, nullptr);
  ClassicFileShim::Close(earlier);

  // The names cover a missing "Slot", a missing or non-numeric number, trailing text, numbers
  // without a buffer and a prefix that is not at the start.
  for (const char* bad : {"SAVE:3", "SAVE:Slot", "SAVE:Slotx", "SAVE:Slot3x", "SAVE:Slot9", "SAVE_ZL:7", "xSAVE:Slot1"}) {
    EXPECT_EQ(ClassicFileShim::Open(bad, 0), nullptr) << bad;
  }
}

TEST_F(ClassicFileShimTest, ShortWriteToASlotSetsTheEngineErrorFlag) {
  vrask::resetVraskState();
  const int handle = vrask::engineOpen("SAVE:Slot1", vrask::kIoFileWrite);
  ASSERT_GT(handle, 0);
  uint8_t bytes[20] = {};
  vrask::writeBlock(handle, bytes, 12);
  EXPECT_FALSE(vrask::engineReadError());
  // The first 12 bytes leave 4 of the 16 free, so this second block of 12 cannot fit whole.
  vrask::writeBlock(handle, bytes, 12);
  EXPECT_TRUE(vrask::engineReadError());
  vrask::engineClose(handle);
}

TEST_F(ClassicFileShimTest, RegisteredFilesAreReadFromMemoryButWrittenToDisk) {
  folder_.WriteFile("classic/en/quorbant.000", {'o', 'l', 'd'});
  ASSERT_TRUE(ClassicFileShim::RegisterMemoryFile("classic\\en\\quorbant.000"));
  EXPECT_FALSE(ClassicFileShim::RegisterMemoryFile("classic/en/missing.000"));

  ClassicFileHandle* writer = ClassicFileShim::Open("classic\\en\\quorbant.000", 1);
  ASSERT_NE(writer, nullptr);
  EXPECT_EQ(ClassicFileShim::Write("new!", 4, writer), 4u);
  ClassicFileShim::Close(writer);
  std::ifstream disk(folder_.path() + "/classic/en/quorbant.000", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(disk), std::istreambuf_iterator<char>()), "new!");

  // Spelled with other case and slashes than at registration, yet it must find the same memory
  // copy.
  ClassicFileHandle* reader = ClassicFileShim::Open("CLASSIC/en/quorbant.000", 0);
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(readText(reader), "old");  // the copy registered at start-up
  EXPECT_TRUE(ClassicFileShim::Eof(reader));
  // Origin 2 counts from the end: the copy is 3 bytes long, so -2 lands on offset 1.
  ClassicFileShim::Seek(reader, -2, 2);
  EXPECT_EQ(ClassicFileShim::Tell(reader), 1u);
  ClassicFileShim::Close(reader);

  // A later registration of the same name is found first.
  ASSERT_TRUE(ClassicFileShim::RegisterMemoryFile("classic/en/quorbant.000"));
  reader = ClassicFileShim::Open("classic/en/quorbant.000", 0);
  EXPECT_EQ(readText(reader), "new!");
  ClassicFileShim::Close(reader);
  EXPECT_TRUE(ClassicFileShim::Eof(nullptr));
  EXPECT_EQ(ClassicFileShim::Read(nullptr, 0, nullptr), 0u);
}

TEST_F(ClassicFileShimTest, EngineLoadsDataRegisteredInMemory) {
  folder_.Write(classic_builder::BuildTestData(classic_builder::StandardTestSource()));
  ASSERT_TRUE(ClassicFileShim::RegisterMemoryFile("classic\\en\\quorbant.000"));
  ASSERT_TRUE(ClassicFileShim::RegisterMemoryFile("classic\\en\\quorbant.001"));
  // With both files gone from disk, the load below can succeed only from the registered copies.
  folder_.Remove("classic/en/quorbant.000");
  folder_.Remove("classic/en/quorbant.001");
  vrask::resetVraskState();
  const vrask::EngineExit exit = vrask::runEngineJob([] {
    vrask::readMaxsBlock();
    vrask::initHeap(256);
    vrask::readRoomNames();
    vrask::readIndex();
    EXPECT_EQ(vrask::loadResource(vrask::kResScript, 1), 1);
    EXPECT_EQ(vrask::loadResource(vrask::kResRoom, 2), 1);
  });
  // A fatal engine error inside the job comes back in the exit record, whose message then explains
  // the failure.
  EXPECT_FALSE(exit.fatal) << exit.message;
}

}  // namespace
