#pragma once
// PlantHandler: one patch of swaying plants. The node places a number of
// plant sprites over a rectangle, each one of up to five variants (frame 0 of
// a frame list of the room) with its own size and sway phases; the layout is
// drawn once from the node's seed, so a patch looks the same on every entry.
// The plants are drawn back to front (by their bottom edges) just before the
// actors, one draw each through the plant shader, which bends them over time.

#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/resource_handle.h"
#include "scene/room_node_handler.h"

namespace TwoDee {
class SpriteBuffer;
}

class PlantHandler : public RoomNodeHandler {
 public:
  static constexpr uint32_t kNodeBytes = 80;
  static constexpr uint32_t kVariants = 5;
  static constexpr int32_t kMaxPlants = 4096;  // larger counts are refused
  static constexpr const char* kEffect = "shaders/sprite2d_plant.fx";

  struct Variant {
    qon::ResourceHandle texture;  // empty when the frame list or its texture is missing
    float width = 0.0f, height = 0.0f;  // pixels: texture size x the frame's texture extent
    float uMin = 0.0f, vMin = 0.0f, uMax = 0.0f, vMax = 0.0f;
  };
  struct Plant {
    float x = 0.0f, y = 0.0f;  // centre, picture pixels
    float scale = 1.0f;
    float phaseX = 0.0f, phaseY = 0.0f;
    uint32_t variant = 0;
  };

  PlantHandler(CustomGameStateManager* manager, const RoomNodeView& node, float scale);
  ~PlantHandler() override;

  void DrawBeforeActors() override;

  const std::vector<Plant>& GetPlants() const { return plants_; }
  const std::vector<uint32_t>& GetDrawOrder() const { return order_; }
  const Variant& GetVariant(uint32_t i) const { return variants_[i]; }

 private:
  void Layout(const uint8_t* payload, float roomScale);

  float speed_[2] = {}, strength_[2] = {};
  std::vector<Plant> plants_;
  std::vector<uint32_t> order_;
  std::unique_ptr<TwoDee::SpriteBuffer> sprites_;
  qon::ResourceHandle effect_;
  Variant variants_[kVariants];
};
