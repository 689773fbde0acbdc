// Plants and particles drawn by the room renderer into a 1822 x 985 target on
// a real GL context (Xvfb with Mesa in the test run) and read back: a plant
// patch lays out from its seed, so entering the room again draws the same
// pixels whatever the generator did meanwhile; particles show only around
// their emitter.
//
// With a 1822 x 985 picture over a 320 x 144 room in a 1822 x 985 view, a
// picture pixel lands on the same target pixel (to within one).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "render/gl_api.h"
#include "render/render_state.h"
#include "runtime/random.h"
#include "scene/effect_handler_test_fixture.h"
#include "scene/scene2d.h"

namespace {

constexpr int kWidth = 1822, kHeight = 985;

// A grey room with a green plant picture (16 x 48) and a white dot; `nodes`
// is appended.
std::string Room(int number, const std::string& nodes) {
  return "room " + std::to_string(number) + R"( yard
picture 1822 985
classic 320 144
background 1822 985
part 0 0 textures/grey.png 0 0 1822 985
frames Plant
frame 0 0 picture textures/plant.png 0 0 16 48
frames Dot
frame 0 0 picture textures/dot.png 0 0 16 16
)" + nodes;
}

// Twelve plants over 600 x 100 picture pixels centred on (900, 500), scaled
// 1 to 2, not swaying (no strength), so only the layout decides the pixels.
std::string Patch(uint32_t seed) {
  return "node PlantNode 0 0 0 900.0 500.0 hash:Plant hash:Plant hash:Plant hash:Plant hash:Plant " +
         std::to_string(seed) + " 12 600.0 100.0 1.0 2.0 0.0 0.0 0.0 0.0 1.0\n";
}

// A linear emitter at classic (160, 72) (the node's y is 1.2 times that),
// picture (911, 410) (the room's classic units are 1822 / 320 picture pixels
// both ways): 40 white dots a second from a box of 4 x 4 classic
// units, living up to a second at 2 to 4 classic units a second in every
// direction, sized 6 (3 classic units).
constexpr const char* kEmitter =
    "node ParticleNode 0 0 0 160.0 86.4 0.0 0 0.5 1.0 40.0 1 4.0 2.0 0 0.0 0 hash:Dot -2.0 -2.0 4.0 4.0 360.0 "
    "0xFFFFFFFF 0xFFFFFFFF 0xFFFFFFFF 6.0 6.0 6.0 6.0 6.0 6.0 0.0 0.0 0 0 0.0 0.0 1.0 0.0 0.0 0 0 0.0 0.0 0.0 0\n";
constexpr float kClassicUnit = kWidth / 320.0f;
constexpr float kEmitterX = 160.0f * kClassicUnit, kEmitterY = 72.0f * kClassicUnit;

class PlantParticlePixelTest : public scene_test::EffectHandlerTest {
 protected:
  void SetUp() override {
    ZEM_REQUIRE_GL();
    ASSERT_NO_FATAL_FAILURE(MakeWorld(true));
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(scene_test::WriteSolidPng("textures/grey.png", 16, 16, 0x404040FF));
    ASSERT_TRUE(scene_test::WriteSolidPng("textures/plant.png", 16, 48, 0x20C020FF));
    ASSERT_TRUE(scene_test::WriteSolidPng("textures/dot.png", 16, 16, 0xFFFFFFFF));
    target_ = std::make_unique<TwoDee::Testing::PixelTarget>(kWidth, kHeight);
    Snapshot().flags[vrask::kFlagUserInput] = 1;
  }
  void TearDown() override {
    manager_.ClearHandlers();
    host_.scene = nullptr;
    scene_.reset();
    target_.reset();
    EffectHandlerTest::TearDown();
  }

  // Loads a room and enters it as the Game does: a new scene, the handlers built.
  void Load(int number, const std::string& source) {
    ASSERT_NO_FATAL_FAILURE(UseRoom(source, "yard" + std::to_string(number)));
    Snapshot().presentationRoom = number;
    Enter();
  }
  void Enter() {
    manager_.ClearHandlers();
    host_.scene = nullptr;
    scene_ = std::make_unique<Scene2d>(host_.room, costumes_.get());
    host_.scene = scene_.get();
    manager_.BuildRoomHandlers(host_.room, scene_.get());
  }

  // One host frame: handlers updated, queue, draw; then the whole target read back.
  std::vector<uint8_t> Frame(float seconds = 0.1f) {
    static constexpr float kView[2] = {kWidth, kHeight};
    scene_->Update(Snapshot());
    manager_.Update(seconds);
    scene_->SetupProjection(kView, seconds, Snapshot(), &manager_);
    Renderer::SetMatrix(Renderer::kMatrixWorld, Renderer::IdentityMatrix());
    Renderer::SetClearColor(0, 0, 0, 1);
    Renderer::Clear();
    scene_->Draw(nullptr, &manager_);
    std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 4);
    Renderer::Gl().ReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
  }

  // Pixels (GL rows, bottom first) that are not the room's grey, as x, y from the top.
  static std::vector<std::pair<int, int>> NotGrey(const std::vector<uint8_t>& pixels) {
    std::vector<std::pair<int, int>> found;
    for (int row = 0; row < kHeight; ++row) {
      for (int x = 0; x < kWidth; ++x) {
        const uint8_t* p = &pixels[(static_cast<size_t>(row) * kWidth + x) * 4];
        if (std::abs(p[0] - 64) > 8 || std::abs(p[1] - 64) > 8 || std::abs(p[2] - 64) > 8) {
          found.emplace_back(x, kHeight - 1 - row);
        }
      }
    }
    return found;
  }

  std::unique_ptr<TwoDee::Testing::PixelTarget> target_;
  std::unique_ptr<Scene2d> scene_;
};

TEST_F(PlantParticlePixelTest, APlantPatchDrawsTheSamePixelsOnEveryEntry) {
  ASSERT_NO_FATAL_FAILURE(Load(8, Room(8, Patch(1234))));
  const std::vector<uint8_t> first = Frame();
  const std::vector<std::pair<int, int>> plants = NotGrey(first);
  ASSERT_GT(plants.size(), 12u * 16u * 48u / 2u) << "the patch shows";
  for (const auto& [x, y] : plants) {
    ASSERT_TRUE(x >= 580 && x <= 1220 && y >= 340 && y <= 560) << "a plant pixel outside the patch at " << x << ", " << y;
  }

  // The game draws from the program-wide generator between two entries.
  qon::Random::Seed(99);
  for (int i = 0; i < 7; ++i) qon::Random::Next();
  Enter();
  EXPECT_TRUE(Frame(0.7f) == first) << "the second entry draws other pixels";

  // Another seed lays the patch out otherwise: the pixels follow the seed.
  ASSERT_NO_FATAL_FAILURE(Load(9, Room(9, Patch(4321))));
  EXPECT_FALSE(Frame() == first) << "another seed drew the same pixels";
}

// After two seconds the oldest dots have lived their second: every dot lies
// within the box's corner (3 classic units), four units of travel and half
// its size (3) of the emitter, 10 classic units or 57 pixels, with a pixel
// of rounding; none elsewhere in the room.
TEST_F(PlantParticlePixelTest, ParticlesShowOnlyNearTheirEmitter) {
  ASSERT_NO_FATAL_FAILURE(Load(10, Room(10, kEmitter)));
  std::vector<uint8_t> pixels;
  for (int frame = 0; frame < 20; ++frame) pixels = Frame(0.1f);
  const std::vector<std::pair<int, int>> dots = NotGrey(pixels);
  ASSERT_GT(dots.size(), 100u) << "the particles show";
  float farthest = 0.0f;
  for (const auto& [x, y] : dots) {
    farthest = std::max(farthest, std::hypot(static_cast<float>(x) - kEmitterX, static_cast<float>(y) - kEmitterY));
  }
  EXPECT_LE(farthest, 10.0f * kClassicUnit + 2.0f) << "a particle pixel far from the emitter";
}

}  // namespace
