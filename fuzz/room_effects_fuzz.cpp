// Builds the room effect handlers (animations, transitions, sound nodes,
// hotspot highlights, palette effects, special subtitles, point lights,
// particles, plants, reflections, explosions, volume lighting) from fuzzed
// node payloads and messages over a small room, and runs their updates, the
// room renderer's queue and draw passes, the effects handed to composition
// and the subtitles' overlay through the recording GL layer: a payload read
// past its end, a division by zero that poisons a timer, an index out of a
// frame list or a buffer, or an allocation without bound shows.
//
// Input: byte 0 switches (classic picture, reveal held, palette flags, user
// input, highlight switch); byte 1 the frame time; byte 2 a count of room
// objects, 6 bytes each (number, visible, selectable, state); then records
// [kind][length][bytes]: kind % 11 is an animation node, a transition node,
// a sound node, a classic message (its first byte picks type 3, 5, 7 or 8),
// a point-light node, a particle node, a plant node, a reflection node, an
// explosion node, the volume-lighting settings node (the last one counts) or
// an actor limb queued every frame (costume, limb, then nine floats).
// A node's name-hash words are often swapped for one of the room's lists.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "classic/host/classic_frame_snapshot.h"
#include "classic/host/classic_message_ring.h"
#include "render/recording_gl_scope.h"
#include "render/render_device.h"
#include "render/render_resources.h"
#include "runtime/byte_order.h"
#include "runtime/hash_name.h"
#include "runtime/io/file_system.h"
#include "runtime/memory_manager.h"
#include "runtime/resource_manager.h"
#include "runtime/thread_manager.h"
#include "scene/animation_handler.h"
#include "scene/custom_game_state_manager.h"
#include "scene/effect_object.h"
#include "scene/explosion_effect_handler.h"
#include "scene/lighting_handler.h"
#include "scene/object_highlighting.h"
#include "scene/palette_effect_handler.h"
#include "scene/particle_effect_handler.h"
#include "scene/plant_handler.h"
#include "scene/reflection_handler.h"
#include "scene/remaster_resource_types.h"
#include "scene/room_node_view.h"
#include "scene/scene2d.h"
#include "scene/scene2d_test_support.h"
#include "scene/scene_test_support.h"
#include "scene/sfx_nodes_handler.h"
#include "scene/special_subtitles_handler.h"
#include "scene/transition_handler.h"
#include "scene/volume_lighting_handler.h"
#include "twodee/sprite_buffer.h"
#include "twodee/text/sprite_font.h"
#include "twodee/text/test_font.h"
#include "twodee/twodee_resources.h"

namespace {

constexpr const char* kRoom = R"(
room 3 storm
picture 1822 985
classic 320 144
background 1822 985
part 0 0 textures/tile.png 0 0 1822 985
frames Four
frame 10 20 picture textures/tile.png 0 0 32 16
frame 11 21 picture textures/tile.png 32 0 32 16
frame 12 22 picture textures/tile.png 0 16 32 16
frame 13 23 picture textures/tile.png 32 16 32 16
frames Flat
frame 0 0 picture textures/tile.png 5 0 0 16
frames Empty
frames Parts
frame 0 0 compound 64 32
part 0 0 textures/tile.png 0 0 32 32
part 32 0 textures/tile.png 0 0 32 32
frames Blank
frame 0 0
frames Lightning
frame 0 0 picture textures/tile.png 0 0 64 32
frames Hotspot_100
frame 100 200 picture textures/tile.png 0 0 32 16
frame 300 200 picture textures/tile.png 32 0 32 16
frames Hotspot_417
frame 0 0 picture textures/tile.png 0 0 8 8
frame 10 0 picture textures/tile.png 8 0 8 8
frames Hotspot_348
frame 0 0 picture textures/tile.png 0 0 8 8
frames Hotspot_273
frame 0 0 picture textures/tile.png 0 0 8 8
frame 10 0 picture textures/tile.png 8 0 8 8
node GlobalsNode 0 0.5 0 985 0 0 0 0 0 0 0 0 0 0 0 0 0 0x80FF4020
node VolumeLightingNode 0 0 100.0 500.0
node VolumeLightingNode 1 0 100.0 100.0
node VolumeLightingNode 2 0 900.0 300.0
program true
program not true
program state 100
)";
constexpr const char* kLists[] = {"Four", "Flat", "Empty", "Parts", "Blank", "Lightning", "Hotspot_100", "Missing"};

std::filesystem::path& Scratch() {
  static std::filesystem::path* folder = new std::filesystem::path;
  return *folder;
}

// The world every input runs in, made once: a scratch folder with the
// default resources, the renderer on the recording GL layer, the room, its
// scene, a font and the overlay text buffer.
struct World {
  World() {
    char pattern[] = "/tmp/zem-effects-fuzz-XXXXXX";
    const std::filesystem::path folder = mkdtemp(pattern);
    Scratch() = folder;
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(Scratch(), ignored);
    });
    for (const char* sub : {"textures", "shaders"}) {
      std::filesystem::create_directory(folder / sub);
      for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(ZEM_ASSET_DIR) / sub)) {
        if (entry.is_regular_file()) std::filesystem::copy_file(entry.path(), folder / sub / entry.path().filename());
      }
    }
    // Everything is read while the world is made; libFuzzer's own paths are
    // relative to the folder it was started in, which is given back after.
    const std::filesystem::path started = std::filesystem::current_path();
    if (chdir(folder.c_str()) != 0) std::abort();
    qon::FileSystem::Instance().Initialize(qon::MemoryManager::Instance().GetGlobalHeap(), true);
    if (!qon::ThreadManager::Instance().IsInitialized()) qon::ThreadManager::Instance().Initialize();
    Renderer::Init(&manager);
    TwoDee::RegisterResourceTypes(&manager);
    Renderer::LoadDefaultResources();
    RegisterRemasterResourceTypes(&manager);
    scene_test::WriteSolidPng("textures/tile.png", 64, 32, 0xFFFFFFFFu);
    std::string error;
    host.room = scene_test::LoadRoom(manager, "storm", kRoom, &error);
    if (!host.room.IsReady()) std::abort();
    costumes = std::make_unique<scene_test::CostumeFiles>(&manager);
    scene = std::make_unique<Scene2d>(host.room, costumes.get());
    host.scene = scene.get();
    const std::vector<uint8_t> file = TwoDee::Testing::TestFontFile();
    font.reset(TwoDee::Text::SpriteFont::Create(qon::ResourceHandle(), file.data(), file.size()));
    host.font = font.get();
    host.textBuffer = &text;
    effects.Init(&host);
    limbTexture = Renderer::GetSurface("textures/tile.png");
    manager.EnsureLoaded(limbTexture);
    // The handlers made per input find their shaders and the white mask here.
    for (const char* name : {PlantHandler::kEffect, ReflectionHandler::kEffect}) {
      held.push_back(Renderer::GetEffect(name));
      manager.EnsureLoaded(held.back());
    }
    held.push_back(Renderer::GetSurface(ReflectionHandler::kWhiteMask));
    manager.EnsureLoaded(held.back());
    for (const char* name : kLists) hashes.push_back(qon::HashName(name));
    if (chdir(started.c_str()) != 0) std::abort();
  }

  Renderer::RecordingGlScope recording;
  qon::ResourceManager manager{nullptr};
  scene_test::RecordingHost host;
  std::unique_ptr<scene_test::CostumeFiles> costumes;
  std::unique_ptr<Scene2d> scene;
  std::unique_ptr<TwoDee::Text::SpriteFont> font;
  TwoDee::SpriteBuffer text{1024, TwoDee::SpriteBuffer::kSortNone, false, true};
  CustomGameStateManager effects;
  qon::ResourceHandle limbTexture;
  std::vector<qon::ResourceHandle> held;
  std::vector<uint32_t> hashes;
};

World& GetWorld() {
  static World* world = new World;  // lives to the process end
  return *world;
}

struct Reader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  bool Has(size_t n) const { return at + n <= size; }
  uint8_t Byte() { return at < size ? data[at++] : 0; }
};

enum Kind : uint8_t {
  kAnimation, kTransition, kSound, kMessage, kPointLight, kParticle, kPlant, kReflection, kExplosion,
  kVolumeSettings, kLimb, kKinds
};

// Where a kind's payload names frame lists by their name hash.
std::vector<uint32_t> HashWords(uint8_t kind) {
  switch (kind) {
    case kAnimation:
    case kTransition: return {4};
    case kParticle: return {60};
    case kPlant: return {16, 20, 24, 28, 32};
    default: return {};
  }
}

uint32_t NodeType(uint8_t kind) {
  switch (kind) {
    case kAnimation: return room_node_types::Animation();
    case kTransition: return room_node_types::Transition();
    case kSound: return room_node_types::SFX();
    case kPointLight: return room_node_types::PointLight();
    case kParticle: return room_node_types::Particle();
    case kPlant: return room_node_types::Plant();
    case kReflection: return room_node_types::Reflection();
    case kExplosion: return room_node_types::Explosion();
    default: return room_node_types::VolumeLightingSettings();
  }
}

struct Limb {
  int32_t costume, limb;
  float v[9];  // left, top, width, height, depth, uMin, vMin, uMax, vMax
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  World& world = GetWorld();
  world.recording.gl.Reset();
  Reader in{data, size};
  const uint8_t switches = in.Byte();
  const float seconds = static_cast<float>(in.Byte()) / 64.0f;
  world.host.classicShown = (switches & 1) != 0;
  world.host.revealHeld = (switches & 2) != 0;
  world.host.highlightFlag = (switches & 64) != 0 ? 0 : 1;

  vrask::ClassicFrameSnapshot::Reset();
  vrask::ClassicFrameSnapshot& snapshot = vrask::ClassicFrameSnapshot::Latest();
  snapshot.ready = 1;
  snapshot.presentationRoom = 3;
  snapshot.midBlack = (switches & 4) != 0;
  snapshot.midMax = (switches & 8) != 0;
  snapshot.allBlack = (switches & 16) != 0;
  snapshot.flags[vrask::kFlagUserInput] = (switches & 32) != 0;
  if ((switches & 128) != 0) {
    snapshot.palette[145 * 3] = 53, snapshot.palette[145 * 3 + 1] = 58, snapshot.palette[145 * 3 + 2] = 63;
  }
  const uint8_t objects = in.Byte() % 16;
  for (uint8_t i = 0; i < objects && in.Has(6); ++i) {
    vrask::ClassicRoomObject object;
    const uint8_t pick = in.Byte();
    static constexpr int16_t kNumbers[] = {100, 417, 203, 348, 353, 347, 273, 336, 343};
    object.object = pick < 200 ? kNumbers[pick % 9] : static_cast<int16_t>(pick * 3);
    object.visible = in.Byte() & 1;
    object.selectable = in.Byte() & 1;
    object.state = static_cast<int16_t>(in.Byte() - 2);
    in.Byte();
    in.Byte();
    snapshot.roomObjects.PushBack(object);
  }

  // Node payloads and messages; the views point into `payloads`.
  std::vector<std::vector<uint8_t>> payloads;
  payloads.reserve(64);
  RoomNodeList nodes[kKinds];
  std::vector<vrask::ClassicMessage> messages;
  std::vector<Limb> limbs;
  while (in.Has(2) && payloads.size() < 64) {
    const uint8_t kind = in.Byte() % kKinds;
    const size_t length = std::min<size_t>(in.Byte(), in.size - in.at);
    std::vector<uint8_t> bytes(data + in.at, data + in.at + length);
    in.at += length;
    if (kind == kMessage) {
      vrask::ClassicMessage message;
      static constexpr int kTypes[] = {3, 5, 7, 8};
      message.type = kTypes[(bytes.empty() ? 0 : bytes[0]) % 4];
      if (!bytes.empty()) std::memcpy(message.payload, bytes.data() + 1, std::min<size_t>(bytes.size() - 1, 272));
      messages.push_back(message);
      continue;
    }
    if (kind == kLimb) {
      bytes.resize(40);
      Limb limb{bytes[0], static_cast<int8_t>(bytes[1]), {}};
      for (int i = 0; i < 9; ++i) limb.v[i] = qon::LoadLEFloat(bytes.data() + 4 + 4 * i);
      limbs.push_back(limb);
      continue;
    }
    for (uint32_t at : HashWords(kind)) {
      if (bytes.size() >= at + 4 && (bytes[at + 1] & 1) == 0) {
        qon::StoreLE32(bytes.data() + at, world.hashes[bytes[at] % world.hashes.size()]);
      }
    }
    payloads.push_back(std::move(bytes));
    const std::vector<uint8_t>& stored = payloads.back();
    RoomNodeView view{NodeType(kind), static_cast<uint32_t>(payloads.size()), stored.empty() ? nullptr : stored.data(),
                      static_cast<uint32_t>(stored.size())};
    nodes[kind].push_back(view);
  }

  CustomGameStateManager& effects = world.effects;
  effects.RegisterHandler(new AnimationHandler(&effects, nodes[kAnimation], 1.0f));
  effects.RegisterHandler(new TransitionHandler(&effects, nodes[kTransition], 0.5f));
  effects.RegisterHandler(new SFXNodesHandler(&effects, nodes[kSound]));
  effects.RegisterHandler(new ObjectHighlighting(&effects, 32));
  effects.RegisterHandler(new PaletteEffectHandler(&effects, world.host.room, world.scene.get()));
  auto* subtitles = new SpecialSubtitlesHandler(&effects);
  effects.RegisterHandler(subtitles);
  const float scale = (switches & 1) != 0 ? 0.5f : 1.0f;
  if (!nodes[kPointLight].empty()) effects.RegisterHandler(new LightingHandler(&effects, nodes[kPointLight], scale));
  for (const RoomNodeView& node : nodes[kReflection]) {
    effects.RegisterHandler(new ReflectionHandler(&effects, node, (switches & 2) != 0 ? 23 : 3));
  }
  for (const RoomNodeView& node : nodes[kPlant]) effects.RegisterHandler(new PlantHandler(&effects, node, scale));
  for (const RoomNodeView& node : nodes[kExplosion]) {
    effects.RegisterHandler(new ExplosionEffectHandler(&effects, node, scale));
  }
  if (!nodes[kVolumeSettings].empty()) {
    effects.RegisterHandler(
        new VolumeLightingHandler(&effects, world.host.room, "textures/tile.png", nodes[kVolumeSettings].back(), scale));
  }
  for (const RoomNodeView& node : nodes[kParticle]) {
    effects.RegisterHandler(new ParticleEffectHandler(&effects, node, scale));
  }

  static constexpr float kView[2] = {1822.0f, 985.0f};
  world.scene->Update(snapshot);
  for (int frame = 0; frame < 3; ++frame) {
    for (const vrask::ClassicMessage& message : messages) effects.BroadcastMessage(&message);
    world.host.actorEffect = nullptr;
    world.host.screenEffect = nullptr;
    effects.Update(seconds);
    world.scene->SetupProjection(kView, seconds, snapshot, &effects);
    for (const Limb& limb : limbs) {
      effects.OnActorLimbQueued(limb.costume, limb.limb, qon::Vector2(limb.v[0], limb.v[1]),
                                qon::Vector2(limb.v[2], limb.v[3]), 0.0f, qon::Vector2(limb.v[5], limb.v[6]),
                                qon::Vector2(limb.v[7], limb.v[8]), limb.v[4], &world.limbTexture);
    }
    effects.OnActorsQueued();
    world.scene->Draw(nullptr, &effects);
    effects.DrawAfterObjects();  // the frame's second render, with no shapes gathered
    // What composition does with the effects handed over.
    if (world.host.actorEffect != nullptr) world.host.actorEffect->Apply();
    if (world.host.screenEffect != nullptr) world.host.screenEffect->Apply();
    subtitles->DrawOverlay(0);
    world.text.Flush(Renderer::GetDefaultEffect(false, false));
    world.text.Clear();
  }
  effects.ClearHandlers();
  vrask::ClassicFrameSnapshot::DestroyAll();
  return 0;
}
