/*
 * Drives the four mixer callbacks against a ten-byte file in a scratch folder, comparing results
 * with literal numbers so that a change to the codes themselves fails here.
 */
#include "audio/audio_file_callbacks.h"

#include <gtest/gtest.h>

#include "audio/audio_test_banks.h"

namespace audiotest {
namespace {

TEST(AudioFileCallbacks, ResultCodesOfOpenReadSeekAndClose) {
  DataFolder folder;
  folder.Write("audio/ten.bin", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  const mixer::FileCallbacks files = AudioFileCallbacks();

  uint32_t size = 99;
  void* handle = nullptr;
  EXPECT_EQ(files.open("audio/missing.bin", &size, &handle), 18);
  EXPECT_EQ(handle, nullptr);
  ASSERT_EQ(files.open("Audio/Ten.bin", &size, &handle), 0);  // data names are found case-blind
  EXPECT_EQ(size, 10u);

  struct Read {
    uint32_t seekTo;
    uint32_t asked;
    int result;
    uint32_t got;
    uint8_t first;
  };
  // Byte values equal their positions, so the first byte read shows where the seek landed. The
  // last row seeks exactly to the end, gets no bytes and expects the zeroed buffer unchanged.
  const Read reads[] = {
      {0, 4, 0, 4, 0},
      {6, 4, 0, 4, 6},
      {7, 8, 16, 3, 7},   // past the end: the bytes there are, and end of file
      {10, 1, 16, 0, 0},
  };
  for (const Read& r : reads) {
    uint8_t buffer[16] = {};
    // Starts at 99 so that a read which left the count unset would show.
    uint32_t got = 99;
    EXPECT_EQ(files.seek(handle, r.seekTo), 0);
    EXPECT_EQ(files.read(handle, buffer, r.asked, &got), r.result) << r.seekTo;
    EXPECT_EQ(got, r.got) << r.seekTo;
    EXPECT_EQ(buffer[0], r.first) << r.seekTo;
  }
  EXPECT_EQ(files.close(handle), 0);

  uint8_t buffer[4];
  uint32_t got = 99;
  EXPECT_EQ(files.read(nullptr, buffer, 4, &got), 13);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(files.seek(nullptr, 0), 13);
}

}  // namespace
}  // namespace audiotest
