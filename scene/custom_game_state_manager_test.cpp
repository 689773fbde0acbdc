/*
 * Checks which handlers a room's nodes produce, in what order, and how they are called and
 * destroyed. The fixture ties a manager to a recording host and a room assembled in memory; a test
 * adds nodes, builds the room and then looks at the handlers' kinds, the tint table or the
 * recorded pointer moves. Lifetimes and broadcasts are followed through a handler that writes to a
 * log owned by the test. The last test needs no manager and looks at the explosion defaults alone.
 */
#include "scene/custom_game_state_manager.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <string>
#include <vector>

#include "scene/animation_handler.h"
#include "scene/effect_handler.h"
#include "scene/explosion_effect.h"
#include "scene/explosion_effect_handler.h"
#include "scene/lighting_handler.h"
#include "scene/object_highlighting.h"
#include "scene/palette_effect_handler.h"
#include "scene/particle_effect_handler.h"
#include "scene/plant_handler.h"
#include "scene/point_light_effect.h"
#include "scene/reflection_handler.h"
#include "scene/scene_test_support.h"
#include "scene/sfx_nodes_handler.h"
#include "scene/transition_handler.h"
#include "scene/volume_lighting_effect.h"
#include "scene/volume_lighting_handler.h"

namespace {

using scene_test::NodeBuilder;
namespace types = room_node_types;

// Tries the concrete types one after another, so a list of handlers can be compared as plain
// strings. A null pointer or a LoggingHandler gives "other".
std::string KindOf(ICustomGameStateHandler* handler) {
  if (dynamic_cast<AnimationHandler*>(handler)) return "Animation";
  if (dynamic_cast<TransitionHandler*>(handler)) return "Transition";
  if (dynamic_cast<LightingHandler*>(handler)) return "Lighting";
  if (dynamic_cast<ReflectionHandler*>(handler)) return "Reflection";
  if (dynamic_cast<PlantHandler*>(handler)) return "Plant";
  if (dynamic_cast<ExplosionEffectHandler*>(handler)) return "Explosion";
  if (dynamic_cast<VolumeLightingHandler*>(handler)) return "VolumeLighting";
  if (dynamic_cast<ParticleEffectHandler*>(handler)) return "Particle";
  if (dynamic_cast<SFXNodesHandler*>(handler)) return "SFXNodes";
  if (dynamic_cast<ObjectHighlighting*>(handler)) return "ObjectHighlighting";
  if (dynamic_cast<PaletteEffectHandler*>(handler)) return "PaletteEffect";
  return "other";
}

// Writes what each handler is told into one shared log.
class LoggingHandler : public ICustomGameStateHandler {
 public:
  LoggingHandler(CustomGameStateManager* manager, std::vector<std::string>* log, std::string name)
      : ICustomGameStateHandler(manager), log_(log), name_(std::move(name)) {}
  // Writes to the log during deletion, so the log must outlive the handler. A log local to a test
  // is gone by TearDown, which is why the handler has to be deleted before the test body ends.
  ~LoggingHandler() override { Log("deleted"); }
  void Activate() override { Log("Activate"); }
  void Deactivate() override { Log("Deactivate"); }
  // std::to_string prints six decimals, so 0.5 is logged as "Update 0.500000".
  void Update(float seconds) override { Log("Update " + std::to_string(seconds)); }
  void OnActorLimbQueued(int32_t costume, int32_t limb, int32_t zero, float left, float top, float right,
                         float bottom, float zeroF, float uMin, float vMin, float uMax, float vMax, float depth,
                         const qon::ResourceHandle* texture) override {
    char text[200];
    // %g drops trailing zeros, so 10.0f is logged as 10. For the texture only the presence of a
    // pointer is logged.
    std::snprintf(text, sizeof(text), "Limb %d %d %d %g %g %g %g %g %g %g %g %g %g %s", costume, limb, zero, left,
                  top, right, bottom, zeroF, uMin, vMin, uMax, vMax, depth, texture ? "texture" : "none");
    Log(text);
  }
  void OnEndLayerObjects() override { Log("OnEndLayerObjects"); }
  void DrawAfterActors() override { Log("DrawAfterActors"); }

 private:
  void Log(const std::string& what) { log_->push_back(name_ + " " + what); }
  std::vector<std::string>* log_;
  std::string name_;
};

class ManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    manager_.Init(&host_);
    // The handle must be ready, or BuildRoomHandlers would stop after clearing and make no
    // handlers.
    host_.room = handles_.Make("room");
  }
  void TearDown() override { manager_.Shutdown(); }

  // Slot order is registration order, so comparing this list checks the order as well as the
  // kinds.
  std::vector<std::string> Kinds() {
    std::vector<std::string> kinds;
    for (uint32_t i = 0; i < manager_.GetHandlerCount(); ++i) kinds.push_back(KindOf(manager_.GetHandler(i)));
    return kinds;
  }
  // Hands the fixture's nodes over directly, so nothing is read from the host's current room.
  void Build() { manager_.BuildRoomHandlers(host_.room, &room_.source, nullptr); }

  scene_test::RecordingHost host_;
  scene_test::ReadyHandles handles_;
  scene_test::RoomFixture room_;
  // Declared last and so destroyed first, while the host, handles and room that its handlers may
  // refer to still exist.
  CustomGameStateManager manager_;
};

TEST_F(ManagerTest, InitCreatesTheEffectObjectsAndShutdownDropsThem) {
  EXPECT_TRUE(manager_.IsInitialized());
  EXPECT_NE(manager_.GetExplosionEffect(), nullptr);
  EXPECT_NE(manager_.GetVolumeLightingEffect(), nullptr);
  EXPECT_NE(manager_.GetPointLightEffect(), nullptr);
  ASSERT_NE(manager_.GetTintLights(), nullptr);
  EXPECT_EQ(manager_.GetTintLights()->count, 0u);
  // TearDown calls Shutdown once more after this, so the test also relies on a second call doing
  // nothing.
  manager_.Shutdown();
  EXPECT_FALSE(manager_.IsInitialized());
  EXPECT_EQ(manager_.GetExplosionEffect(), nullptr);
  EXPECT_EQ(manager_.GetTintLights(), nullptr);
}

TEST_F(ManagerTest, ARoomWithoutNodesGetsThreeHandlersAndThePointerIsCentred) {
  host_.viewportWidth = 1920;
  host_.viewportHeight = 1080;
  Build();
  // The sound handler is registered even for an empty list, and the other two for any ready room.
  EXPECT_EQ(Kinds(), (std::vector<std::string>{"SFXNodes", "ObjectHighlighting", "PaletteEffect"}));
  ASSERT_EQ(host_.warps.size(), 1u);
  EXPECT_EQ(host_.warps[0].x, 960.0f);
  // Half of 1920 x 1080.
  EXPECT_EQ(host_.warps[0].y, 540.0f);
}

TEST_F(ManagerTest, HandlersAreMadeInTheirFixedOrder) {
  // Nodes listed in an order unlike the handlers' order.
  room_.Add(NodeBuilder(types::SFX(), 52));
  room_.Add(NodeBuilder(types::Particle(), 180));
  room_.Add(NodeBuilder(types::VolumeLightingSettings(), 12));
  room_.Add(NodeBuilder(types::Explosion(), 72));
  room_.Add(NodeBuilder(types::Plant(), 80));
  room_.Add(NodeBuilder(types::Reflection(), 40));
  room_.Add(NodeBuilder(types::Tint(), 24));
  room_.Add(NodeBuilder(types::PointLight(), 44));
  room_.Add(NodeBuilder(types::Transition(), 56));
  room_.Add(NodeBuilder(types::Animation(), 104));
  room_.Add(NodeBuilder(types::Animation(), 104, 1));
  room_.Add(NodeBuilder(types::Reflection(), 40, 1));
  room_.Add(NodeBuilder(types::Particle(), 180, 1));
  room_.Add(NodeBuilder(types::Globals(), 72));
  Build();
  // Fourteen nodes give thirteen handlers: the two animations share one, the tint and the globals
  // make none, and highlighting and palette come without a node.
  EXPECT_EQ(Kinds(), (std::vector<std::string>{"Animation", "Transition", "Lighting", "Reflection", "Reflection",
                                               "Plant", "Explosion", "VolumeLighting", "Particle", "Particle",
                                               "SFXNodes", "ObjectHighlighting", "PaletteEffect"}));
}

TEST_F(ManagerTest, PlantsAreMadeByRisingYAndEqualYKeepsTheRoomsOrder) {
  // Byte 12 of a plant's payload is the y that the manager sorts by.
  for (float y : {5.0f, 1.0f, 5.0f}) room_.Add(NodeBuilder(types::Plant(), 80).Float(12, y));
  Build();
  std::vector<const uint8_t*> order;
  for (uint32_t i = 0; i < manager_.GetHandlerCount(); ++i) {
    // Plants are told apart by payload address, since two of them have the same y.
    if (auto* plant = dynamic_cast<PlantHandler*>(manager_.GetHandler(i))) order.push_back(plant->GetNode().payload);
  }
  const auto& nodes = room_.source.nodes;
  // The plant at y 1 comes first, then the two at y 5 as the room lists them.
  EXPECT_EQ(order, (std::vector<const uint8_t*>{nodes[1].payload, nodes[0].payload, nodes[2].payload}));
}

// The room scale shows in the tint lights: 985 / the globals' art height.
TEST_F(ManagerTest, TintLightsAreScaledByTheRoomsArtHeight) {
  struct Case {
    bool globals;
    int32_t artHeight;
    float scale;
  };
  // No globals, and globals with a height of 0, both fall back to scale 1; 985 / 985 is 1 and 985
  // / 1970 is 0.5.
  for (const Case& c : {Case{false, 0, 1.0f}, Case{true, 985, 1.0f}, Case{true, 1970, 0.5f}, Case{true, 0, 1.0f}}) {
    scene_test::RoomFixture room;
    if (c.globals) room.Add(NodeBuilder(types::Globals(), 72).Float(0, 0.25f).Word(8, c.artHeight));
    room.Add(NodeBuilder(types::Tint(), 24)
                 .Float(4, 100.0f)
                 .Float(8, 40.0f)
                 .Float(12, 10.0f)
                 .Float(16, 30.0f)
                 .Word(20, 0x80FF3300u));
    manager_.BuildRoomHandlers(host_.room, &room.source, nullptr);
    const TintLightTable* table = manager_.GetTintLights();
    // The same manager serves all four cases, so a count of 1 also shows that the previous case's
    // tint was dropped.
    ASSERT_EQ(table->count, 1u) << c.artHeight;
    const TintLight& light = table->entries[0];
    EXPECT_EQ(light.reserved, 0u);
    EXPECT_FLOAT_EQ(light.x, 100.0f * c.scale) << c.artHeight;
    EXPECT_FLOAT_EQ(light.y, 40.0f * c.scale);
    EXPECT_FLOAT_EQ(light.inner, 10.0f * c.scale);
    EXPECT_FLOAT_EQ(light.outerMinusInner, 20.0f * c.scale);
    // The scale enters twice because the radius is scaled before squaring: at 0.5, 30 becomes 15
    // and the square 225.
    EXPECT_FLOAT_EQ(light.outerSquared, 900.0f * c.scale * c.scale);
    // 0x80FF3300 splits into alpha 80, red FF, green 33 and blue 00, each divided by 255.
    EXPECT_FLOAT_EQ(light.colour.r, 1.0f);
    EXPECT_FLOAT_EQ(light.colour.g, 0x33 / 255.0f);
    EXPECT_FLOAT_EQ(light.colour.b, 0.0f);
    EXPECT_FLOAT_EQ(light.colour.a, 0x80 / 255.0f);
    // A room without globals gives the manager no ambient level to pass on, so there is nothing to
    // compare.
    if (c.globals) {
      EXPECT_FLOAT_EQ(manager_.GetPointLightEffect()->GetAmbientLevel(), 0.25f);
    }
  }
}

TEST_F(ManagerTest, AThirtyThirdTintLightIsIgnored) {
  // Each light's x is its index, which makes the survivors recognisable.
  for (int i = 0; i < 33; ++i) room_.Add(NodeBuilder(types::Tint(), 24).Float(4, static_cast<float>(i)));
  Build();
  const TintLightTable* table = manager_.GetTintLights();
  ASSERT_EQ(table->count, 32u);
  // The last slot still holds the 32nd light (x 31), so the 33rd (x 32) was dropped and did not
  // overwrite it.
  EXPECT_EQ(table->entries[31].x, 31.0f);
}

TEST_F(ManagerTest, TheSecondRoomReplacesTheFirstRoomsHandlersAndTints) {
  room_.Add(NodeBuilder(types::Tint(), 24).Float(4, 1.0f));
  room_.Add(NodeBuilder(types::Tint(), 24).Float(4, 2.0f));
  room_.Add(NodeBuilder(types::Animation(), 104));
  Build();
  std::vector<std::string> log;
  // Added by hand after the build, to watch what a room change does to a handler that is already
  // in the table.
  manager_.RegisterHandler(new LoggingHandler(&manager_, &log, "old"));
  scene_test::RoomFixture second;
  second.Add(NodeBuilder(types::Tint(), 24).Float(4, 7.0f));
  manager_.BuildRoomHandlers(host_.room, &second.source, nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"old Activate", "old Deactivate", "old deleted"}));
  // The first room's Animation is gone, and the second room's tint adds no handler.
  EXPECT_EQ(Kinds(), (std::vector<std::string>{"SFXNodes", "ObjectHighlighting", "PaletteEffect"}));
  ASSERT_EQ(manager_.GetTintLights()->count, 1u);
  EXPECT_EQ(manager_.GetTintLights()->entries[0].x, 7.0f);
}

TEST_F(ManagerTest, ARoomThatIsNotReadyGetsNoHandlersAndLosesTheOldOnes) {
  room_.Add(NodeBuilder(types::Tint(), 24));
  Build();
  // Changed from its default so that the reset can be seen.
  manager_.GetExplosionEffect()->parameters.x = 9.0f;
  // An empty handle goes through the overload that would read the host's room, but it skips the
  // read and passes on a null source.
  manager_.BuildRoomHandlers(qon::ResourceHandle(), nullptr);
  EXPECT_EQ(manager_.GetHandlerCount(), 0u);
  EXPECT_EQ(manager_.GetTintLights()->count, 0u);
  EXPECT_EQ(manager_.GetExplosionEffect()->parameters.x, 0.25f);  // reset all the same
  // One move comes from Build and one from the empty room, as the pointer is centred before the
  // handle is checked.
  EXPECT_EQ(host_.warps.size(), 2u);
}

TEST_F(ManagerTest, TheVolumeLightingTextureIsNamedAfterTheRoom) {
  room_.source.roomNumber = 7;
  room_.source.roomName = "hall";
  room_.Add(NodeBuilder(types::VolumeLightingSettings(), 12));
  room_.Add(NodeBuilder(types::VolumeLightingSettings(), 12, 3));
  Build();
  // Index 0, because this room has no node of a kind that is registered earlier.
  auto* handler = dynamic_cast<VolumeLightingHandler*>(manager_.GetHandler(0));
  ASSERT_NE(handler, nullptr);
  EXPECT_EQ(handler->GetTexturePath(), "textures/lighting/007-hall.png");
  EXPECT_EQ(dynamic_cast<VolumeLightingHandler*>(manager_.GetHandler(1)), nullptr);  // only node id 0 counts
}

TEST_F(ManagerTest, ASixtyFifthHandlerIsActivatedDeactivatedAndDeletedAtOnce) {
  for (int i = 0; i < 70; ++i) room_.Add(NodeBuilder(types::Particle(), 180));
  Build();  // 64 particles take every slot; the rest, the sound nodes and the last two are refused
  EXPECT_EQ(manager_.GetHandlerCount(), 64u);
  // Particles are registered before the sound, highlighting and palette handlers, so those find
  // the table full.
  for (const std::string& kind : Kinds()) EXPECT_EQ(kind, "Particle");

  std::vector<std::string> log;
  manager_.RegisterHandler(new LoggingHandler(&manager_, &log, "late"));
  // The log is complete as soon as RegisterHandler returns, without any clearing.
  EXPECT_EQ(log, (std::vector<std::string>{"late Activate", "late Deactivate", "late deleted"}));
  EXPECT_EQ(manager_.GetHandlerCount(), 64u);
}

TEST_F(ManagerTest, BroadcastsReachHandlersInOrderAndTheLimbValuesAreExpanded) {
  std::vector<std::string> log;
  manager_.RegisterHandler(new LoggingHandler(&manager_, &log, "a"));
  manager_.RegisterHandler(new LoggingHandler(&manager_, &log, "b"));
  // Drops the two Activate entries, so the log starts with the broadcasts.
  log.clear();
  qon::ResourceHandle texture = handles_.Make("texture");
  // Top left (10, 20) and size 5 x 8 should arrive as right 15 and bottom 28.
  manager_.OnActorLimbQueued(302, 3, {10.0f, 20.0f}, {5.0f, 8.0f}, 0.0f, {0.25f, 0.5f}, {0.75f, 1.0f}, 99.0f,
                             &texture);
  manager_.OnEndLayerObjects();
  manager_.DrawAfterActors();
  manager_.SetPaused(true);
  manager_.Update(0.5f);  // not passed on while paused
  manager_.SetPaused(false);
  manager_.Update(0.5f);
  // Each limb is logged once per handler although the manager makes a second, extra call, because
  // LoggingHandler does not override that slot. Of the two updates only the unpaused one appears.
  EXPECT_EQ(log, (std::vector<std::string>{
                     "a Limb 302 3 0 10 20 15 28 0 0.25 0.5 0.75 1 99 texture",
                     "b Limb 302 3 0 10 20 15 28 0 0.25 0.5 0.75 1 99 texture",
                     "a OnEndLayerObjects", "b OnEndLayerObjects", "a DrawAfterActors", "b DrawAfterActors",
                     "a Update 0.500000", "b Update 0.500000"}));
  log.clear();
  // Deletes both handlers while the local log still exists.
  manager_.ClearHandlers();
  // "a" is deleted before "b" is even deactivated.
  EXPECT_EQ(log, (std::vector<std::string>{"a Deactivate", "a deleted", "b Deactivate", "b deleted"}));
}

TEST(EffectObjects, ExplosionDefaults) {
  ExplosionEffect effect;
  // Overwritten first, so the last check proves that Reset writes the field and not just that
  // construction did.
  effect.parameters.parameter13 = 0.0f;
  effect.parameters.Reset();
  const ExplosionParameters& p = effect.parameters;
  EXPECT_EQ(p.parameters1to4[0], 0.95f);
  EXPECT_EQ(p.parameters1to4[3], 0.3f);
  EXPECT_EQ(p.y, 0.55f);
  // These elements hold the bit pattern of a float, so they are reinterpreted, not converted,
  // before comparing.
  EXPECT_EQ(std::bit_cast<float>(p.parameters5to11[1]), 0.008f);
  EXPECT_EQ(std::bit_cast<float>(p.parameters5to11[6]), 0.025f);
  EXPECT_EQ(p.colourA.g, 0.3f);
  EXPECT_EQ(p.colourB.b, 0.6f);
  EXPECT_EQ(p.parameter13, 0.5f);
}

}  // namespace
