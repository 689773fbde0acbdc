// The sound-node records: copied from the node views, each ready frame's
// choice by the object's draw state, untouched without a ready snapshot, and
// freed when the handler is deactivated.
#include "scene/sfx_nodes_handler.h"

#include <gtest/gtest.h>

#include "classic/host/classic_frame_snapshot.h"
#include "runtime/byte_order.h"
#include "scene/scene_test_support.h"

namespace {

using scene_test::NodeBuilder;

NodeBuilder Node(int32_t object, uint32_t drawn, uint32_t hidden) {
  NodeBuilder node(room_node_types::SFX(), 52);
  node.Word(0, 0xABCD).Word(16, drawn).Word(20, hidden).Word(24, static_cast<uint32_t>(object)).Word(48, 0x5151);
  return node;
}

class SFXNodesHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vrask::ClassicFrameSnapshot::Reset();
    Latest().ready = 1;
  }
  void TearDown() override { vrask::ClassicFrameSnapshot::DestroyAll(); }
  static vrask::ClassicFrameSnapshot& Latest() { return vrask::ClassicFrameSnapshot::Latest(); }
  static void AddObject(int16_t number, uint8_t visible) {
    vrask::ClassicRoomObject object;
    object.object = number;
    object.visible = visible;
    Latest().roomObjects.PushBack(object);
  }
  // Records start in state 1 (as a later sound use would set them) to see the resets.
  static void SetStates(SFXNodesHandler& handler) {
    for (uint32_t i = 0; i < handler.GetRecordCount(); ++i) {
      const_cast<SFXNodesHandler::Record&>(handler.GetRecord(i)).state = 1;
    }
  }

  scene_test::RoomFixture room_;
};

TEST_F(SFXNodesHandlerTest, RecordsCopyTheNodesAndChooseByTheObjectsDrawState) {
  room_.Add(Node(-1, 0, 7));   // no object: the first value, 0
  room_.Add(Node(-1, 5, 0));   // no object: 5
  room_.Add(Node(40, 0, 9));   // drawn: 0
  room_.Add(Node(41, 3, 0));   // not drawn: 0
  room_.Add(Node(42, 3, 0));   // not in the room: 0
  room_.Add(Node(40, 8, 0));   // drawn: 8
  AddObject(40, 1);
  AddObject(41, 0);
  SFXNodesHandler handler(nullptr, room_.source.nodes);
  ASSERT_EQ(handler.GetRecordCount(), 6u);
  EXPECT_EQ(qon::LoadLE32(handler.GetRecord(0).node), 0xABCDu);
  EXPECT_EQ(qon::LoadLE32(handler.GetRecord(5).node + 48), 0x5151u);
  EXPECT_EQ(handler.GetRecord(0).state, 0u);
  EXPECT_EQ(handler.GetRecord(0).updated, 0);
  SetStates(handler);
  handler.Update(0.1f);
  const uint32_t want[] = {0, 1, 0, 0, 0, 1};
  for (uint32_t i = 0; i < 6; ++i) {
    EXPECT_EQ(handler.GetRecord(i).state, want[i]) << i;
    EXPECT_EQ(handler.GetRecord(i).updated, 1) << i;
  }
}

TEST_F(SFXNodesHandlerTest, NothingChangesWithoutAReadySnapshot) {
  room_.Add(Node(-1, 0, 0));
  SFXNodesHandler handler(nullptr, room_.source.nodes);
  SetStates(handler);
  Latest().ready = 0;
  handler.Update(0.1f);
  EXPECT_EQ(handler.GetRecord(0).state, 1u);
  EXPECT_EQ(handler.GetRecord(0).updated, 0);
}

TEST_F(SFXNodesHandlerTest, ShortNodesAreSkippedAndDeactivateFreesTheRecords) {
  room_.Add(NodeBuilder(room_node_types::SFX(), 20));
  room_.Add(Node(-1, 1, 0));
  SFXNodesHandler handler(nullptr, room_.source.nodes);
  EXPECT_EQ(handler.GetRecordCount(), 1u);
  handler.Deactivate();
  EXPECT_EQ(handler.GetRecordCount(), 0u);
  handler.Update(0.1f);  // nothing left to touch
  SFXNodesHandler empty(nullptr, RoomNodeList());
  EXPECT_EQ(empty.GetRecordCount(), 0u);
  empty.Update(0.1f);
}

}  // namespace
