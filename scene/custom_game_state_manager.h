#pragma once
// CustomGameStateManager: owns the current room's effect handlers and calls
// them, in registration order, at the frame's fixed points (see
// effect_handler.h). The Game embeds one: Init at start-up, BuildRoomHandlers
// on every room change, the broadcasts from the frame and the room renderer,
// Shutdown at the end. It also owns the game-long effect objects (explosion,
// volume lighting, point light) and the room's tint-light table. Main thread.

#include <cstdint>
#include <memory>

#include "runtime/colour.h"
#include "runtime/resource_handle.h"
#include "runtime/vector2.h"
#include "scene/room_node_view.h"

namespace qon {
struct Vector3;
}
namespace vrask {
struct ClassicActorEntry;
struct ClassicMessage;
}  // namespace vrask

class ExplosionEffect;
class ICustomGameStateHandler;
class PointLightEffect;
class Scene;
class SceneHost;
class VolumeLightingEffect;

struct TintLight {
  uint32_t reserved = 0;
  float x = 0.0f, y = 0.0f;  // room pixels after the room scale
  qon::Colour colour;
  float inner = 0.0f;
  float outerMinusInner = 0.0f;
  float outerSquared = 0.0f;
};

struct TintLightTable {
  static constexpr uint32_t kCapacity = 32;
  TintLight entries[kCapacity];
  uint32_t count = 0;
};

class CustomGameStateManager {
 public:
  static constexpr uint32_t kMaxHandlers = 64;

  CustomGameStateManager();
  virtual ~CustomGameStateManager();  // Shutdown when still initialised
  CustomGameStateManager(const CustomGameStateManager&) = delete;
  CustomGameStateManager& operator=(const CustomGameStateManager&) = delete;

  void Init(SceneHost* host);  // binds the host, creates the three effect objects and an empty tint table
  void Shutdown();             // ClearHandlers, deletes the effect objects and the table, forgets the host
  bool IsInitialized() const { return host_ != nullptr; }
  SceneHost* GetHost() const { return host_; }

  // Takes the handler over and activates it. A table already holding 64 keeps
  // its handlers: the newcomer is activated, deactivated and deleted at once.
  void RegisterHandler(ICustomGameStateHandler* handler);
  void ClearHandlers();  // Deactivate then delete each, in order; the count becomes 0
  uint32_t GetHandlerCount() const { return count_; }
  ICustomGameStateHandler* GetHandler(uint32_t index) const { return index < count_ ? handlers_[index] : nullptr; }

  void SetPaused(bool paused) { paused_ = paused; }  // while set, Update is not passed on
  bool IsPaused() const { return paused_; }

  // Rebuilds the room's handlers; called right after the room became the
  // host's current room (an empty handle and no scene when there is none).
  void BuildRoomHandlers(const qon::ResourceHandle& room, Scene* scene);
  // The same over nodes already read from the current room (source null: a
  // ready room whose nodes could not be read, built as a room without nodes).
  void BuildRoomHandlers(const qon::ResourceHandle& room, const RoomNodeSource* source, Scene* scene);

  // Broadcasts: each calls its slot on every handler in registration order.
  void BroadcastMessage(const vrask::ClassicMessage* message);
  void Update(float seconds);
  void OnLayersQueued();
  void OnActorQueued(const vrask::ClassicActorEntry* actor, const qon::Vector3* position, const qon::Vector2* scale);
  // Expands the caller's nine values into the handlers' fourteen (right =
  // left + width, bottom = top + height).
  void OnActorLimbQueued(int32_t costume, int32_t limb, qon::Vector2 topLeft, qon::Vector2 size, float zero,
                         qon::Vector2 uvMin, qon::Vector2 uvMax, float depth, const qon::ResourceHandle* texture);
  void OnActorsQueued();
  void OnBeginLayerObjects();
  void OnObjectQueued(int32_t object, int32_t zero, float left, float top, float right, float bottom, float zeroF,
                      float uMin, float vMin, float uMax, float vMax, const qon::ResourceHandle* background);
  void OnEndLayerObjects();
  void DrawAfterObjects();
  void DrawAfterBackground();
  void DrawBeforeActors();
  void DrawAfterActors();

  ExplosionEffect* GetExplosionEffect() const { return explosion_.get(); }
  VolumeLightingEffect* GetVolumeLightingEffect() const { return volumeLighting_.get(); }
  PointLightEffect* GetPointLightEffect() const { return pointLight_.get(); }
  const TintLightTable* GetTintLights() const { return tintLights_.get(); }

 private:
  void AddTintLight(const RoomNodeView& node, float scale);  // a full table ignores the light
  void BuildNodeHandlers(const qon::ResourceHandle& room, const RoomNodeSource& source);

  ICustomGameStateHandler* handlers_[kMaxHandlers] = {};
  uint32_t count_ = 0;
  bool paused_ = false;
  SceneHost* host_ = nullptr;
  std::unique_ptr<ExplosionEffect> explosion_;
  std::unique_ptr<VolumeLightingEffect> volumeLighting_;
  std::unique_ptr<PointLightEffect> pointLight_;
  std::unique_ptr<TintLightTable> tintLights_;
};

// The nodes, number and name of a loaded room ("room" handle); false when the
// handle holds no room.
bool ReadRoomNodeSource(const qon::ResourceHandle& room, RoomNodeSource* source);
