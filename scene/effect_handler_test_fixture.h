#pragma once
// The effect handlers' tests' fixture (tests only, header-only): a room
// written from source text and loaded on the recording GL layer (or a real
// context), the recording host holding it as the current room, a manager
// bound to the host, and a fresh frame snapshot the handlers read as the
// latest one. Solid PNG textures of 64 x 32 texels are written for the rooms.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "classic/host/classic_frame_snapshot.h"
#include "render/recording_gl_api.h"
#include "scene/custom_game_state_manager.h"
#include "scene/room.h"
#include "scene/room_resources.h"
#include "scene/scene2d_test_fixture.h"
#include "scene/scene_test_support.h"
#include "twodee/sprite_buffer.h"

namespace scene_test {

class EffectHandlerTest : public RoomRendererTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(MakeWorld());
    Start();
  }
  // The rest of SetUp once the world exists (pixel tests make a real one).
  void Start() {
    for (const char* name : {"tile", "glow", "door", "key"}) {
      ASSERT_TRUE(WriteSolidPng(std::string("textures/") + name + ".png", 64, 32, 0xFFFFFFFF));
    }
    vrask::ClassicFrameSnapshot::Reset();
    manager_.Init(&host_);
  }
  void TearDown() override {
    manager_.Shutdown();
    host_.room = qon::ResourceHandle();
    vrask::ClassicFrameSnapshot::DestroyAll();
    RoomRendererTest::TearDown();
  }

  // Loads the room and makes it the host's current room.
  void UseRoom(const std::string& source, const std::string& name = "effects") {
    ASSERT_NO_FATAL_FAILURE(AddRoom(name, source, &host_.room));
    ASSERT_NE(GetReadyRoom(host_.room), nullptr);
  }
  const Room& CurrentRoom() const { return *GetReadyRoom(host_.room); }

  // The room's nodes of one type as the manager hands them over.
  RoomNodeList Nodes(uint32_t type) {
    RoomNodeSource source;
    EXPECT_TRUE(ReadRoomNodeSource(host_.room, &source));
    return CollectRoomNodes(source.nodes, type);
  }

  vrask::ClassicFrameSnapshot& Snapshot() { return vrask::ClassicFrameSnapshot::Latest(); }

  size_t Draws() const {
    size_t draws = 0;
    for (const std::string& call : world_->Gl().calls) draws += call.rfind("DrawArrays", 0) == 0 ? 1 : 0;
    return draws;
  }

  RecordingHost host_;
  CustomGameStateManager manager_;
};

// A sprite's corners and texture rectangle, for comparisons.
struct Quad {
  float left, top, right, bottom, u0, v0, u1, v1;
};

inline Quad QuadOf(const TwoDee::SpriteRecord& r) {
  return {r.corners[TwoDee::kTopLeft].x, r.corners[TwoDee::kTopLeft].y, r.corners[TwoDee::kBottomRight].x,
          r.corners[TwoDee::kBottomRight].y, r.u0, r.v0, r.u1, r.v1};
}

inline void ExpectQuad(const TwoDee::SpriteRecord& r, const Quad& want, const char* what) {
  const Quad q = QuadOf(r);
  EXPECT_NEAR(q.left, want.left, 1e-3) << what;
  EXPECT_NEAR(q.top, want.top, 1e-3) << what;
  EXPECT_NEAR(q.right, want.right, 1e-3) << what;
  EXPECT_NEAR(q.bottom, want.bottom, 1e-3) << what;
  EXPECT_NEAR(q.u0, want.u0, 1e-5) << what;
  EXPECT_NEAR(q.v0, want.v0, 1e-5) << what;
  EXPECT_NEAR(q.u1, want.u1, 1e-5) << what;
  EXPECT_NEAR(q.v1, want.v1, 1e-5) << what;
}

}  // namespace scene_test
