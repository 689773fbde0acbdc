/*
 * Checks node payload sizes, turns a room's transform into a sprite placement, and draws a sprite
 * buffer under the current room's projection. The short FlushInRoom supplies the default effect
 * and calls the long one, which draws and then puts the caller's projection back. Nothing is kept
 * here between calls.
 */
#include "scene/effect_drawing.h"

#include "render/render_resources.h"
#include "render/render_state.h"
#include "runtime/debug_log.h"
#include "scene/room.h"
#include "scene/room_node_types.h"
#include "scene/room_node_view.h"
#include "scene/scene.h"
#include "scene/scene2d.h"
#include "scene/scene_host.h"
#include "twodee/sprite_buffer.h"

namespace effect_drawing {

bool HoldsPayload(const RoomNodeView& node, uint32_t size, const char* handler) {
  // A null payload fails even when size is 0; a payload of exactly size bytes passes.
  if (node.payload != nullptr && node.size >= size) return true;
  const RoomNodeType* type = FindRoomNodeTypeById(node.typeId);
  qon::DebugLog("%s: node %u (%s) has %u payload bytes, needs %u; skipped\n", handler, node.nodeId,
                type != nullptr ? type->name : "unknown type", node.payload != nullptr ? node.size : 0u, size);
  return false;
}

TwoDee::Placement PicturePlacement(const Room& room) {
  TwoDee::Placement placement;
  placement.scaleX = room.toClassic.scale.x;
  placement.scaleY = room.toClassic.scale.y;
  placement.x = room.toClassic.offset.x;
  placement.y = room.toClassic.offset.y;
  return placement;
}

void FlushInRoom(SceneHost* host, TwoDee::SpriteBuffer* buffer) {
  FlushInRoom(host, buffer, Renderer::GetDefaultEffect(false, false));
}

void FlushInRoom(SceneHost* host, TwoDee::SpriteBuffer* buffer, const qon::ResourceHandle& effect) {
  // An empty buffer leaves before any render state is touched.
  if (buffer == nullptr || buffer->GetCount() == 0) return;
  Scene* scene = host != nullptr ? host->GetScene() : nullptr;
  const Scene2d* room = scene != nullptr ? scene->AsScene2d() : nullptr;
  // The projection is saved apart from the pushed render state and set back after the pop, so the
  // caller's later draws keep their own coordinate space.
  const Renderer::Matrix16 previous = Renderer::GetMatrix(Renderer::kMatrixProjection);
  Renderer::PushRenderState();
  if (room != nullptr) Renderer::SetMatrix(Renderer::kMatrixProjection, Renderer::ToMatrix16(room->GetProjection()));
  buffer->Flush(effect);
  Renderer::PopRenderState();
  Renderer::SetMatrix(Renderer::kMatrixProjection, previous);
}

}  // namespace effect_drawing
