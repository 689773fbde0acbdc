#pragma once
// The scene used until the room presentation provides its own: the classic
// picture's 144 room rows over the whole frame, point-filtered. It has no
// actors of its own and keeps the classic camera margin.

#include <memory>

#include "game/game_scene.h"

namespace TwoDee {
class SpriteBuffer;
}

class ClassicPictureScene : public GameScene {
 public:
  static constexpr float kRoomRows = 144.0f;

  explicit ClassicPictureScene(GameRendering* rendering);
  ~ClassicPictureScene() override;

  void SetupProjection(float, float, float) override {}
  void Draw(EffectObject* actorEffect) override;
  void Update() override {}
  void AdvanceActors(uint32_t, uint32_t) override {}
  int32_t GetCameraMargin() override { return 10; }

 private:
  GameRendering* rendering_;
  std::unique_ptr<TwoDee::SpriteBuffer> buffer_;
};
