/*
 * Turns a room's node list into effect handlers and passes the frame's events on to them. A room
 * change drops the previous handlers, tint lights and explosion values, derives a scale from the
 * room's art height, then registers new handlers in a fixed order, which is also the order in
 * which broadcasts reach them. The handler table holds raw owning pointers: registering hands a
 * handler over and clearing deletes it. Init comes before the first room, because tint lights and
 * the ambient level are kept in objects it creates and are skipped without them.
 */
#include "scene/custom_game_state_manager.h"

#include <algorithm>
#include <cstdio>

#include "render/effect_program.h"
#include "render/render_resources.h"
#include "runtime/byte_order.h"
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
#include "scene/scene_host.h"
#include "scene/sfx_nodes_handler.h"
#include "scene/transition_handler.h"
#include "scene/volume_lighting_effect.h"
#include "scene/volume_lighting_handler.h"

namespace {

constexpr uint32_t kObjectHighlightCapacity = 32;

// Fields of the node payloads read here (byte offsets).
constexpr uint32_t kGlobalsAmbient = 0;
// Stored as a signed 32-bit integer, unlike the ambient level, which is a float.
constexpr uint32_t kGlobalsArtHeight = 8;
constexpr uint32_t kTintX = 4, kTintY = 8, kTintInner = 12, kTintOuter = 16, kTintColour = 20;
constexpr uint32_t kPlantY = 12;

// True when the four bytes at the offset lie inside the payload: offset 8 needs a size of at least
// 12. Run it before a load, as node sizes come from the room data.
bool Holds(const RoomNodeView& node, uint32_t offset) { return node.payload != nullptr && node.size >= offset + 4; }

}  // namespace

SceneHost* ICustomGameStateHandler::GetGame() const { return manager_ != nullptr ? manager_->GetHost() : nullptr; }

CustomGameStateManager::CustomGameStateManager() = default;

// Shutdown clears the handlers itself; the second clear serves a manager that took handlers
// without ever having a host, and finds a count of 0 otherwise.
CustomGameStateManager::~CustomGameStateManager() {
  if (IsInitialized()) Shutdown();
  ClearHandlers();
}

void CustomGameStateManager::Init(SceneHost* host) {
  host_ = host;
  explosion_ = std::make_unique<ExplosionEffect>();
  volumeLighting_ = std::make_unique<VolumeLightingEffect>();
  pointLight_ = std::make_unique<PointLightEffect>();
  // The lighting passes' targets and shaders need the renderer's resources.
  if (Renderer::GetRenderResourceManager() != nullptr) {
    pointLight_->CreateResources();
    explosion_->CreateResources();
    volumeLighting_->CreateResources();
  }
  tintLights_ = std::make_unique<TintLightTable>();
}

// Handlers go first, so that their Deactivate can still reach the effect objects and the host
// through the manager. A repeated call finds an empty table and null pointers.
void CustomGameStateManager::Shutdown() {
  ClearHandlers();
  explosion_.reset();
  volumeLighting_.reset();
  pointLight_.reset();
  tintLights_.reset();
  host_ = nullptr;
}

void CustomGameStateManager::RegisterHandler(ICustomGameStateHandler* handler) {
  if (handler == nullptr) return;
  if (count_ < kMaxHandlers) {
    // Stored and counted before Activate, so a handler that looks at the manager from there
    // already finds itself in the table.
    handlers_[count_++] = handler;
    handler->Activate();
    return;
  }
  // No slot: nothing would ever call or delete it again.
  handler->Activate();
  handler->Deactivate();
  // The caller's pointer is dead from here on, so don't use a handler after passing it in without
  // checking that the table kept it.
  delete handler;
}

// Finishes with one handler before touching the next, so later handlers are still active while an
// earlier one is deleted.
void CustomGameStateManager::ClearHandlers() {
  for (uint32_t i = 0; i < count_; ++i) {
    handlers_[i]->Deactivate();
    delete handlers_[i];
    handlers_[i] = nullptr;
  }
  count_ = 0;
}

// --- Room set-up ---

void CustomGameStateManager::BuildRoomHandlers(const qon::ResourceHandle& room, Scene* scene) {
  if (!room.IsReady() || host_ == nullptr) {
    BuildRoomHandlers(room, nullptr, scene);
    return;
  }
  RoomNodeSource source;
  // The nodes come from the host's current room, not from the room argument, so the host must have
  // switched rooms before this call.
  const qon::ResourceHandle current = host_->GetCurrentRoom();
  const bool read = ReadRoomNodeSource(current, &source);
  BuildRoomHandlers(room, read ? &source : nullptr, scene);
}

void CustomGameStateManager::BuildRoomHandlers(const qon::ResourceHandle& room, const RoomNodeSource* source,
                                               Scene* scene) {
  // Comes before the resets below, so the old handlers are deactivated while their room's tints
  // and explosion values still stand.
  ClearHandlers();
  if (host_ != nullptr) {
    uint32_t width = 0, height = 0;
    host_->GetViewportSize(&width, &height);
    // A 1920 x 1080 viewport puts the pointer at (960, 540), also when there is no room to build.
    host_->WarpPointer(static_cast<float>(width) * 0.5f, static_cast<float>(height) * 0.5f);
  }
  // Resetting the count is enough: AddTintLight fills in an entry as it claims it.
  if (tintLights_) tintLights_->count = 0;
  if (explosion_) explosion_->parameters.Reset();
  if (!room.IsReady()) return;

  // A null source becomes an empty node list, which still yields the sound handler; with the two
  // below that makes three handlers.
  BuildNodeHandlers(room, source != nullptr ? *source : RoomNodeSource{});
  RegisterHandler(new ObjectHighlighting(this, kObjectHighlightCapacity));
  RegisterHandler(new PaletteEffectHandler(this, room, scene));
}

void CustomGameStateManager::BuildNodeHandlers(const qon::ResourceHandle& room, const RoomNodeSource& source) {
  const RoomNodeList& nodes = source.nodes;
  const RoomNodeView* globals = FindRoomNode(nodes, room_node_types::Globals(), 0);
  float scale = 1.0f;
  if (globals != nullptr && Holds(*globals, kGlobalsArtHeight)) {
    // The cast to signed comes before the one to float, so stored bits of -1 give -1.0 and not
    // about 4.29 billion.
    const float artHeight = static_cast<float>(static_cast<int32_t>(qon::LoadLE32(globals->payload + kGlobalsArtHeight)));
    // With a reference height of 985, art 1970 high gives 0.5. A height of 0 would divide by zero,
    // so the scale stays 1.
    if (artHeight != 0.0f) scale = SceneHost::kReferenceHeight / artHeight;
  }

  // Animations, transitions and point lights get one handler for their whole list, and none when
  // the list is empty.
  if (RoomNodeList list = CollectRoomNodes(nodes, room_node_types::Animation()); !list.empty()) {
    RegisterHandler(new AnimationHandler(this, list, scale));
  }
  if (RoomNodeList list = CollectRoomNodes(nodes, room_node_types::Transition()); !list.empty()) {
    RegisterHandler(new TransitionHandler(this, list, scale));
  }
  if (RoomNodeList list = CollectRoomNodes(nodes, room_node_types::PointLight()); !list.empty()) {
    RegisterHandler(new LightingHandler(this, list, scale));
  }
  // Tints become table entries rather than handlers, so they take no handler slot.
  for (const RoomNodeView& node : CollectRoomNodes(nodes, room_node_types::Tint())) AddTintLight(node, scale);
  for (const RoomNodeView& node : CollectRoomNodes(nodes, room_node_types::Reflection())) {
    RegisterHandler(new ReflectionHandler(this, node, source.roomNumber));
  }
  // Plants are made from the lowest y up; plants of one y keep their order.
  RoomNodeList plants = CollectRoomNodes(nodes, room_node_types::Plant());
  // Stable, so plants with y 5, 1, 5 come out as second, first, third. A payload too short to hold
  // y sorts as 0.
  std::stable_sort(plants.begin(), plants.end(), [](const RoomNodeView& a, const RoomNodeView& b) {
    const float ya = Holds(a, kPlantY) ? qon::LoadLEFloat(a.payload + kPlantY) : 0.0f;
    const float yb = Holds(b, kPlantY) ? qon::LoadLEFloat(b.payload + kPlantY) : 0.0f;
    return ya < yb;
  });
  for (const RoomNodeView& node : plants) RegisterHandler(new PlantHandler(this, node, scale));
  for (const RoomNodeView& node : CollectRoomNodes(nodes, room_node_types::Explosion())) {
    RegisterHandler(new ExplosionEffectHandler(this, node, scale));
  }
  // Looks for id 0 only, so further settings nodes add no handler.
  if (const RoomNodeView* settings = FindRoomNode(nodes, room_node_types::VolumeLightingSettings(), 0)) {
    char path[300];
    // Room 7 named "hall" gives textures/lighting/007-hall.png. A longer path is cut to fit the
    // buffer.
    std::snprintf(path, sizeof(path), "textures/lighting/%03d-%s.png", source.roomNumber,
                  source.roomName != nullptr ? source.roomName : "");
    RegisterHandler(new VolumeLightingHandler(this, room, path, *settings, scale));
  }
  if (globals != nullptr && pointLight_ && Holds(*globals, kGlobalsAmbient)) {
    pointLight_->SetAmbientLevel(qon::LoadLEFloat(globals->payload + kGlobalsAmbient));
  }
  for (const RoomNodeView& node : CollectRoomNodes(nodes, room_node_types::Particle())) {
    RegisterHandler(new ParticleEffectHandler(this, node, scale));
  }
  // Registered even when the list is empty, unlike the kinds above.
  RegisterHandler(new SFXNodesHandler(this, CollectRoomNodes(nodes, room_node_types::SFX())));
}

void CustomGameStateManager::AddTintLight(const RoomNodeView& node, float scale) {
  // The colour is the last field read, so a payload that holds it (24 bytes) holds the four floats
  // before it as well.
  if (!tintLights_ || tintLights_->count >= TintLightTable::kCapacity || !Holds(node, kTintColour)) return;
  TintLight& light = tintLights_->entries[tintLights_->count++];
  const float inner = qon::LoadLEFloat(node.payload + kTintInner) * scale;
  const float outer = qon::LoadLEFloat(node.payload + kTintOuter) * scale;
  light.reserved = 0;
  light.x = qon::LoadLEFloat(node.payload + kTintX) * scale;
  light.y = qon::LoadLEFloat(node.payload + kTintY) * scale;
  light.colour = qon::Colour::FromARGB(qon::LoadLE32(node.payload + kTintColour));
  light.inner = inner;
  // Scaling comes before these two are derived: radii 10 and 30 at scale 0.5 become 5 and 15,
  // giving a difference of 10 and a square of 225.
  light.outerMinusInner = outer - inner;
  light.outerSquared = outer * outer;
}

// --- Broadcasts ---

#define ZEM_BROADCAST(call)                                              \
  for (uint32_t i = 0; i < count_; ++i) handlers_[i]->call

// The broadcast loop compares with count_ on every step, so a handler registered during a
// broadcast is called in the same pass. Clearing the table from inside a handler would delete the
// object whose method is running.
void CustomGameStateManager::BroadcastMessage(const vrask::ClassicMessage* message) { ZEM_BROADCAST(OnMessage(message)); }

void CustomGameStateManager::Update(float seconds) {
  // Returning here also stops the effect clock, so plants stand still while paused.
  if (paused_) return;
  Renderer::AdvanceEffectTime(seconds);  // the clock the swaying plants read
  ZEM_BROADCAST(Update(seconds));
}

void CustomGameStateManager::OnLayersQueued() { ZEM_BROADCAST(OnLayersQueued()); }

void CustomGameStateManager::OnActorQueued(const vrask::ClassicActorEntry* actor, const qon::Vector3* position,
                                           const qon::Vector2* scale) {
  ZEM_BROADCAST(OnActorQueued(actor, position, scale));
}

void CustomGameStateManager::OnActorLimbQueued(int32_t costume, int32_t limb, qon::Vector2 topLeft, qon::Vector2 size,
                                               float zero, qon::Vector2 uvMin, qon::Vector2 uvMax, float depth,
                                               const qon::ResourceHandle* texture) {
  const float right = topLeft.x + size.x;
  const float bottom = topLeft.y + size.y;
  // Two full passes: every handler gets this call before the first one gets the extra call.
  ZEM_BROADCAST(OnActorLimbQueued(costume, limb, 0, topLeft.x, topLeft.y, right, bottom, zero, uvMin.x, uvMin.y,
                                  uvMax.x, uvMax.y, depth, texture));
  // The limb gatherers' own slot, with the same values.
  ZEM_BROADCAST(OnActorLimbQueuedExtra(costume, limb, 0, topLeft.x, topLeft.y, right, bottom, zero, uvMin.x,
                                       uvMin.y, uvMax.x, uvMax.y, depth, texture));
}

void CustomGameStateManager::OnActorsQueued() { ZEM_BROADCAST(OnActorsQueued()); }
void CustomGameStateManager::OnBeginLayerObjects() { ZEM_BROADCAST(OnBeginLayerObjects()); }

void CustomGameStateManager::OnObjectQueued(int32_t object, int32_t zero, float left, float top, float right,
                                            float bottom, float zeroF, float uMin, float vMin, float uMax, float vMax,
                                            const qon::ResourceHandle* background) {
  ZEM_BROADCAST(OnObjectQueued(object, zero, left, top, right, bottom, zeroF, uMin, vMin, uMax, vMax, background));
}

void CustomGameStateManager::OnEndLayerObjects() { ZEM_BROADCAST(OnEndLayerObjects()); }
void CustomGameStateManager::DrawAfterObjects() { ZEM_BROADCAST(DrawAfterObjects()); }
void CustomGameStateManager::DrawAfterBackground() { ZEM_BROADCAST(DrawAfterBackground()); }
void CustomGameStateManager::DrawBeforeActors() { ZEM_BROADCAST(DrawBeforeActors()); }
void CustomGameStateManager::DrawAfterActors() { ZEM_BROADCAST(DrawAfterActors()); }

#undef ZEM_BROADCAST
