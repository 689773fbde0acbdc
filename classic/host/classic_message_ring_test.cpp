/*
 * Checks the two-stage message queue: nothing reaches the host before a publish, order survives,
 * and full rings hold messages back. The fixture creates fresh rings for each of its tests, and
 * each posted message carries a number that shows its place in the order.
 */
#include "classic/host/classic_message_ring.h"

#include <gtest/gtest.h>

#include <vector>

#include "runtime/byte_order.h"

namespace vrask {
namespace {

void collectNumbers(int type, const uint8_t* payload, void* context) {
  // Reads back the little-endian number that PostNumber stored in the first four payload bytes.
  static_cast<std::vector<std::pair<int, uint32_t>>*>(context)->push_back({type, qon::LoadLE32(payload)});
}

class ClassicMessageRingTest : public ::testing::Test {
 protected:
  void SetUp() override { ClassicMessageRing::CreateAll(); }
  void TearDown() override { ClassicMessageRing::DestroyAll(); }
  static bool PostNumber(int type, uint32_t value) {
    uint8_t payload[kMessagePayloadBytes] = {};
    qon::StoreLE32(payload, value);
    return ClassicMessageRing::Post(type, payload);
  }
};

TEST_F(ClassicMessageRingTest, StagedMessagesReachTheHostOnlyAfterPublishInOrder) {
  std::vector<std::pair<int, uint32_t>> seen;
  // The types cycle 6, 7, 8, so message 3 has type 6 again and only its number tells it from
  // message 0.
  for (uint32_t i = 0; i < 5; ++i) ASSERT_TRUE(PostNumber(static_cast<int>(6 + i % 3), i));
  EXPECT_EQ(ClassicMessageRing::Drain(collectNumbers, &seen), 0);
  ClassicMessageRing::Publish();
  EXPECT_EQ(ClassicMessageRing::Drain(collectNumbers, &seen), 5);
  const std::vector<std::pair<int, uint32_t>> expected = {{6, 0}, {7, 1}, {8, 2}, {6, 3}, {7, 4}};
  EXPECT_EQ(seen, expected);
}

TEST_F(ClassicMessageRingTest, FullRingRefusesTheHundredthEntryAndKeepsTheRest) {
  // A ring of 100 entries holds 99 messages, numbered 0 to 98 here.
  for (uint32_t i = 0; i < 99; ++i) ASSERT_TRUE(PostNumber(0, i));
  EXPECT_FALSE(PostNumber(0, 99));
  EXPECT_EQ(ClassicMessageRing::Staging()->Pending(), 99);
  EXPECT_EQ(ClassicMessageRing::Staging()->Refused(), 1u);
  // The host ring already holds some: publish moves only what fits, the rest stays staged.
  ClassicMessageRing::Host()->Clear();
  for (int i = 0; i < 90; ++i) ASSERT_TRUE(ClassicMessageRing::Host()->Push(ClassicMessage{}));
  // The host ring has 99 - 90 = 9 places left, so numbers 0 to 8 move and 90 messages stay staged.
  ClassicMessageRing::Publish();
  EXPECT_EQ(ClassicMessageRing::Host()->Pending(), 99);
  EXPECT_EQ(ClassicMessageRing::Staging()->Pending(), 90);
  std::vector<std::pair<int, uint32_t>> seen;
  // Empties the host ring of its 90 blank messages and the 9 moved ones, which makes room for the
  // remaining 90.
  ClassicMessageRing::Drain(collectNumbers, &seen);
  ClassicMessageRing::Publish();
  seen.clear();
  ClassicMessageRing::Drain(collectNumbers, &seen);
  ASSERT_EQ(seen.size(), 90u);
  EXPECT_EQ(seen.front().second, 9u);   // the first 9 went with the earlier publish
  EXPECT_EQ(seen.back().second, 98u);
}

TEST(ClassicMessageRingLifetime, PostWithoutRingsIsRefused) {
  // This test runs without the fixture, so it makes sure itself that no rings exist.
  ClassicMessageRing::DestroyAll();
  EXPECT_FALSE(ClassicMessageRing::Post(0, nullptr));
  ClassicMessageRing::Publish();
  EXPECT_EQ(ClassicMessageRing::Drain(nullptr, nullptr), 0);
}

}  // namespace
}  // namespace vrask
