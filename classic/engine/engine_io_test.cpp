/*
 * Checks the I/O layer against files in a scoped folder and against temp resource 3 on a small
 * heap. Each test starts from a reset state, opens a stream, points currentDataFile at it where
 * single bytes come from a file, and compares values and the error flag. The memory test runs
 * inside runEngineJob, so a fatal error becomes a failed expectation instead of ending the
 * process.
 */
#include "classic/engine/engine_io.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "classic/engine/classic_data_format.h"
#include "classic/engine/vrask_state.h"
#include "classic/host/classic_file_shim.h"
#include "tools/classic/classic_test_data.h"

namespace vrask {
namespace {

using classic_builder::ScopedDataFolder;

// A file that cannot be opened gives an empty vector.
std::vector<uint8_t> readWholeFile(const char* name) {
  std::ifstream file(name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

class EngineIoTest : public ::testing::Test {
 protected:
  void SetUp() override { resetVraskState(); }
  void TearDown() override {
    resetVraskState();
    // Counted after the reset, so a stream that the reset does not close fails the test.
    EXPECT_EQ(ClassicFileShim::OpenHandleCount(), 0);
  }
  ScopedDataFolder folder_;
};

TEST_F(EngineIoTest, LargeBlockReadIsDescrambledAcrossPieces) {
  const uint8_t key = format::kDataFileKey;
  // More than kBlockPiece (65000), so the read takes two pieces, 65000 and 5000 bytes.
  std::vector<uint8_t> stored(70000);
  // The pattern repeats every 256 bytes and 65000 is no multiple of that: the second piece starts
  // with 88, not 0, so a piece stored at the wrong place shows.
  for (size_t i = 0; i < stored.size(); ++i) stored[i] = static_cast<uint8_t>((i * 7) ^ key);
  folder_.WriteFile("big.bin", stored);
  const int handle = engineOpen("big.bin", kIoFileRead);
  ASSERT_GT(handle, 0);
  setDataFileKey(key);
  std::vector<uint8_t> buffer(70000);
  readBlock(handle, buffer.data(), 70000);
  EXPECT_FALSE(engineReadError());
  for (size_t i = 0; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], static_cast<uint8_t>(i * 7)) << i;
  EXPECT_TRUE(engineEof(handle));
  readBlock(handle, buffer.data(), 1);  // nothing left: a short read
  EXPECT_TRUE(engineReadError());
  engineClose(handle);
}

TEST_F(EngineIoTest, SingleBytesUseTheDataFileHandleAndKeepTheirByteOrder) {
  folder_.WriteFile("fields.bin", {'D', 'O', 'B', 'J', 0x00, 0x00, 0x01, 0x02, 0x34, 0x12});
  vraskState().io.currentDataFile = engineOpen("fields.bin", kIoFileRead);
  EXPECT_EQ(readTag(), format::kTagDOBJ);
  EXPECT_EQ(readU32BE(), 0x102u);
  EXPECT_EQ(readU16LE(), 0x1234);
  EXPECT_FALSE(engineReadError());
  // The ten bytes are used up by fields of 4, 4 and 2, so this read fails.
  readByte();
  EXPECT_TRUE(engineReadError());
  engineClose(vraskState().io.currentDataFile);
}

TEST_F(EngineIoTest, WritesScrambleSingleBytesButNotBlocks) {
  const int handle = engineOpen("out.bin", kIoFileWrite);
  ASSERT_GT(handle, 0);
  vraskState().io.currentDataFile = handle;
  setDataFileKey(0x0F);
  writeU16LE(0x1234);
  const uint8_t block[] = {1, 2, 3};
  writeBlock(handle, block, 3);
  EXPECT_EQ(engineTell(handle), 5u);
  engineClose(handle);
  EXPECT_EQ(readWholeFile("out.bin"), (std::vector<uint8_t>{0x34 ^ 0x0F, 0x12 ^ 0x0F, 1, 2, 3}));
}

TEST_F(EngineIoTest, FullHandleTableRefusesTheOpenWithoutLeaking) {
  folder_.WriteFile("a.bin", {1});
  std::vector<int> handles;
  for (int i = 1; i < kHandleTableSize; ++i) handles.push_back(engineOpen("a.bin", kIoFileRead));
  EXPECT_EQ(handles.front(), 1);
  EXPECT_EQ(handles.back(), 15);
  EXPECT_EQ(ClassicFileShim::OpenHandleCount(), 15);
  // The file exists, so -1 comes from the full table; the count staying at 15 shows that the extra
  // stream was closed.
  EXPECT_EQ(engineOpen("a.bin", kIoFileRead), -1);
  EXPECT_EQ(ClassicFileShim::OpenHandleCount(), 15);
  EXPECT_EQ(engineOpen("missing.bin", kIoFileRead), -1);
  for (int handle : handles) engineClose(handle);
}

TEST_F(EngineIoTest, MemoryModesUseTempThreeAndTheCountModeWritesNothing) {
  const EngineExit exit = runEngineJob([] {
    initHeap(16);
    registerResourceType(kResTemp, format::kTagNONE, 10, "temp", false);
    // Counting: the size a save would take.
    EXPECT_EQ(engineOpen(nullptr, kIoSizeCount), kMemoryHandle);
    uint8_t block[40] = {};
    transferBlock(block, sizeof(block));
    writeU32LE(7);
    writeByte(1);
    EXPECT_EQ(engineTell(kMemoryHandle), 45u);
    EXPECT_FALSE(isGlobLoaded(kResTemp, 3));

    // Room for exactly the 4-byte word and the 4-byte block below.
    allocGlob(kResTemp, 3, 8);
    engineOpen(nullptr, kIoMemoryWrite);
    setDataFileKey(0x55);
    writeU32LE(0xA1B2C3D4);
    writeBlock(kMemoryHandle, "\x01\x02\x03\x04", 4);
    EXPECT_FALSE(engineReadError());
    writeByte(9);  // past the end of temp 3
    EXPECT_TRUE(engineReadError());

    // The open moves the cursor back to 0 and clears the error; the key 0x55 stays, which
    // readU32LE needs here.
    engineOpen(nullptr, kIoMemoryRead);
    EXPECT_EQ(readU32LE(), 0xA1B2C3D4u);
    // The block was stored plain; with 0x55 still set its last byte would read as 0x51.
    setDataFileKey(0);
    uint8_t back[4];
    readBlock(kMemoryHandle, back, 4);
    EXPECT_EQ(back[3], 4);
    EXPECT_FALSE(engineReadError());
    readByte();
    EXPECT_TRUE(engineReadError());
  });
  EXPECT_FALSE(exit.fatal) << exit.message;
}

}  // namespace
}  // namespace vrask
