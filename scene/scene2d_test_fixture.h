#pragma once
// The room renderer tests' fixture (tests only, header-only): a scratch world
// on the recording GL layer or a real context, the remastered resource types
// registered, costumes served from files, and the last prepared room
// forgotten. A test keeps its room handles and lets them go in its TearDown
// before calling this one's, which lets the costumes go before the texture
// cache and the world.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "render/texture_cache.h"
#include "runtime/thread_manager.h"
#include "scene/remaster_resource_types.h"
#include "scene/scene2d.h"
#include "scene/scene2d_test_support.h"
#include "twodee/twodee_test_world.h"

namespace scene_test {

class RoomRendererTest : public ::testing::Test {
 protected:
  // First in a test's SetUp, under ASSERT_NO_FATAL_FAILURE (real GL: after ZEM_REQUIRE_GL()).
  void MakeWorld(bool realGl = false) {
    if (!qon::ThreadManager::Instance().IsInitialized()) {
      ASSERT_TRUE(qon::ThreadManager::Instance().Initialize());
    }
    world_ = std::make_unique<TwoDee::Testing::TestWorld>(realGl);
    ASSERT_TRUE(world_->Ready());
    RegisterRemasterResourceTypes(&world_->Manager());
    costumes_ = std::make_unique<CostumeFiles>(&world_->Manager());
    Scene2d::ResetSharedRoom();
  }

  // Writes costume `name` and serves it as classic costume `number`.
  void AddCostume(uint32_t number, const std::string& name, const std::string& source) {
    std::string error;
    ASSERT_TRUE(WriteCostume(name, source, &error)) << error;
    costumes_->Add(number, name);
  }

  // Serves as classic costume `number` the pixel tests' ego: one white limb
  // 60 x 300 picture pixels standing on the actor's feet.
  void AddWhiteLimbEgo(uint32_t number) {
    ASSERT_TRUE(WriteSolidPng("costumes/white.png", 64, 512, 0xFFFFFFFF));
    ASSERT_NO_FATAL_FAILURE(AddCostume(number, "ego", R"(
costume ego
scale 5.7002 6.8403
limb 0
atlas white.png
picture 0 0 0 60 300
group 3 15
track 0
frame 0 -30 -300
)"));
  }

  // Writes room `name` and loads it into *room.
  void AddRoom(const std::string& name, const std::string& source, qon::ResourceHandle* room) {
    std::string error;
    *room = LoadRoom(world_->Manager(), name, source, &error);
    ASSERT_TRUE(room->IsReady()) << error;
  }

  void TearDown() override {
    costumes_.reset();
    if (world_) world_->Manager().Update();  // the costumes go, and take their textures out of the cache
    Renderer::TextureCache::DestroyInstance();
    world_.reset();
  }

  std::unique_ptr<TwoDee::Testing::TestWorld> world_;
  std::unique_ptr<CostumeFiles> costumes_;
};

}  // namespace scene_test
