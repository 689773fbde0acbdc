/*
 * Checks the tag search over small containers built in memory: matches come back in order, the two
 * cursors stay independent, and bad lengths or offsets are caught. The helpers append tagged
 * blocks to a byte vector and wrap them in a ROOM block. Searches run inside runEngineJob, which
 * hands a fatal error back as an EngineExit whose message can be compared. The cursors live in the
 * shared engine state, so it is reset before each test.
 */
#include "classic/engine/chunk_search.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "classic/engine/classic_data_format.h"
#include "classic/engine/vrask_state.h"
#include "runtime/byte_order.h"

namespace vrask {
namespace {

namespace fmt = vrask::format;

// length < 0: the true length of the contents.
void putBlock(std::vector<uint8_t>* out, const char* tag, const std::vector<uint8_t>& contents, int64_t length = -1) {
  // Kept as an offset because growing the vector can move its bytes.
  const size_t at = out->size();
  out->resize(at + 8);
  std::memcpy(out->data() + at, tag, 4);
  // Zero counts as a given length, so the illegal-length test can store it; only a negative value
  // asks for contents plus the 8 header bytes.
  qon::StoreBE32(out->data() + at + 4, static_cast<uint32_t>(length >= 0 ? length : int64_t(contents.size()) + 8));
  out->insert(out->end(), contents.begin(), contents.end());
}

std::vector<uint8_t> container(const std::vector<uint8_t>& children) {
  std::vector<uint8_t> out;
  putBlock(&out, "ROOM", children);
  return out;
}

class ChunkSearchTest : public ::testing::Test {
 protected:
  void SetUp() override { resetVraskState(); }
};

TEST_F(ChunkSearchTest, RepeatedSearchesReturnEachMatchInOrderAndNestWithTheSecondCursor) {
  std::vector<uint8_t> inner;
  putBlock(&inner, "RMIH", {2, 0});
  putBlock(&inner, "IM00", {9});
  std::vector<uint8_t> children;
  putBlock(&children, "LSCR", {200});
  putBlock(&children, "RMIM", inner);
  putBlock(&children, "LSCR", {201});
  putBlock(&children, "LSCR", {202});
  const std::vector<uint8_t> room = container(children);
  runEngineJob([&] {
    std::vector<int> numbers;
    for (const uint8_t* p = findChunk(qon::MakeTag('L', 'S', 'C', 'R'), room.data()); p;
         p = findChunk(qon::MakeTag('L', 'S', 'C', 'R'), nullptr)) {
      numbers.push_back(p[8]);
      // A search on the second cursor leaves the first one where it was.
      findChunkB(fmt::kTagRMIH, room.data());
    }
    EXPECT_EQ(numbers, (std::vector<int>{200, 201, 202}));
    const uint8_t* rmim = findChunk(fmt::kTagRMIM, room.data());
    ASSERT_NE(rmim, nullptr);
    const uint8_t* rmih = findChunkB(fmt::kTagRMIH, rmim);
    ASSERT_NE(rmih, nullptr);
    EXPECT_EQ(readLE16(rmih + 8), 2);
    // A null container continues inside RMIM: RMIH starts at 8 and is 10 long, so the search goes
    // on at 18, where IM00 is.
    EXPECT_EQ(findChunkB(fmt::kTagIM00, nullptr)[8], 9);
    // The outer cursor continues after RMIM.
    EXPECT_EQ(findChunk(qon::MakeTag('L', 'S', 'C', 'R'), nullptr)[8], 201);
    EXPECT_EQ(findChunkB(fmt::kTagIM00, nullptr), nullptr);
  });
}

TEST_F(ChunkSearchTest, EmptyContainerYieldsNothing) {
  const std::vector<uint8_t> room = container({});
  // The container's length is 8, its header alone, so no room is left for a child.
  runEngineJob([&] { EXPECT_EQ(findChunk(fmt::kTagRMHD, room.data()), nullptr); });
}

TEST_F(ChunkSearchTest, IllegalChildLengthsStopTheEngine) {
  struct Case {
    const char* name;
    uint32_t length;
  };
  for (const Case& c : {Case{"zero", 0}, Case{"inside its header", 5}, Case{"past the container", 400}}) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> children;
    putBlock(&children, "TRNS", {1});
    // BOXD starts at 17 in a container of 29 bytes, leaving 12: lengths 0 and 5 are below the
    // header size and 400 is above 12.
    putBlock(&children, "BOXD", {1, 2, 3, 4}, c.length);
    const std::vector<uint8_t> room = container(children);
    vraskState().currentRoom = 7;
    // SCAL is absent, so the search has to step over TRNS and reach the bad length. The message
    // names the tag sought, not the bad child.
    const EngineExit exit = runEngineJob([&] { findChunk(qon::MakeTag('S', 'C', 'A', 'L'), room.data()); });
    EXPECT_EQ(exit.message,
              "[TREMK] Error: 'SCAL' Not found in 007... illegal block len " + std::to_string(c.length));
  }
}

TEST_F(ChunkSearchTest, OffsetEntriesResolveInsideTheContainerOnly) {
  std::vector<uint8_t> offs(12);
  qon::StoreLE32(offs.data(), 20);   // just past OFFS (8 + 12): the first image
  // OFFS is 20 bytes long and the first IMAG 9, so the second begins 29 bytes after the OFFS tag.
  qon::StoreLE32(offs.data() + 4, 29);
  qon::StoreLE32(offs.data() + 8, 5000);  // outside: treated as absent
  std::vector<uint8_t> wrap;
  putBlock(&wrap, "OFFS", offs);
  putBlock(&wrap, "IMAG", {1});
  putBlock(&wrap, "IMAG", {2});
  std::vector<uint8_t> children;
  putBlock(&children, "WRAP", wrap);
  const std::vector<uint8_t> room = container(children);
  runEngineJob([&] {
    const uint8_t* first = findOffsetEntry(room.data(), 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(first), 4), "IMAG");
    EXPECT_EQ(first[8], 1);
    EXPECT_EQ(findOffsetEntry(room.data(), 1)[8], 2);
    EXPECT_EQ(findOffsetEntry(room.data(), 2), nullptr);
    // Twelve bytes of contents make three entries, so index 3 is past the list.
    EXPECT_EQ(findOffsetEntry(room.data(), 3), nullptr);
    EXPECT_STREQ(tagText(fmt::kTagWRAP), "WRAP");
  });
}

}  // namespace
}  // namespace vrask
