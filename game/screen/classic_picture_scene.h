#pragma once
// The scene used until the room presentation provides its own: the classic
// picture's 144 room rows over the whole frame, point-filtered. It has no
// actors of its own (it answers for the snapshot's) and keeps the classic camera margin.

#include <memory>

#include "game/services/game_scene.h"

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
  int32_t GetActorCostume(int32_t actor) override;  // the latest snapshot's entry

 private:
  GameRendering* rendering_;
  std::unique_ptr<TwoDee::SpriteBuffer> buffer_;
};
