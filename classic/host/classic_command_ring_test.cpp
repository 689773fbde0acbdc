#include "classic/host/classic_command_ring.h"

#include <gtest/gtest.h>

#include <vector>

namespace vrask {
namespace {

std::vector<std::pair<int, int>> g_calls;
void record(int code, int value) { g_calls.push_back({code, value}); }

class ClassicCommandRingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_calls.clear();
    ClassicCommandRing::Create();
  }
  void TearDown() override { ClassicCommandRing::Destroy(); }
};

TEST_F(ClassicCommandRingTest, UnknownCodesOnlyCallTheirCallbackInOrder) {
  ASSERT_TRUE(ClassicCommandRing::Post(13, 1, record));
  ASSERT_TRUE(ClassicCommandRing::Post(200, 2, record));
  ASSERT_TRUE(ClassicCommandRing::Post(77, 3, nullptr));
  ClassicCommandRing::Run();
  const std::vector<std::pair<int, int>> expected = {{13, 1}, {200, 2}};
  EXPECT_EQ(g_calls, expected);
  EXPECT_EQ(ClassicCommandRing::Instance()->Pending(), 0);
}

TEST_F(ClassicCommandRingTest, LoadCommandDropsEveryCommandQueuedBehindIt) {
  ClassicCommandRing::Post(50, 0, record);
  ClassicCommandRing::Post(kCmdLoadGame, 3, record);
  ClassicCommandRing::Post(51, 0, record);
  ClassicCommandRing::Post(52, 0, record);
  ClassicCommandRing::Run();
  const std::vector<std::pair<int, int>> expected = {{50, 0}, {kCmdLoadGame, 3}};
  EXPECT_EQ(g_calls, expected);
}

TEST_F(ClassicCommandRingTest, FullRingRefusesAndCountsWithoutLosingPendingCommands) {
  for (int i = 0; i < 99; ++i) ASSERT_TRUE(ClassicCommandRing::Post(100, i, record));
  EXPECT_FALSE(ClassicCommandRing::Post(100, 99, record));
  EXPECT_EQ(ClassicCommandRing::Instance()->Refused(), 1u);
  ClassicCommandRing::Run();
  ASSERT_EQ(g_calls.size(), 99u);
  EXPECT_EQ(g_calls.back().second, 98);
}

}  // namespace
}  // namespace vrask
