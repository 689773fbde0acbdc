#pragma once
// The task kinds whose operations the game shell calls. The interface and the
// menus implement them; the shell creates them through its TaskFactory and keeps
// them by these types.

#include <cstdint>
#include <memory>

#include "game/task.h"

namespace TwoDee {
class SpriteBuffer;
}

// The in-game overlay over the classic game (cursor, verb wheel, inventory).
class GameplayOverlay : public Task {
 public:
  using Task::Task;
  virtual void CloseWheelAndInventory(bool deferred) = 0;
  virtual bool IsWheelOpen() = 0;
  virtual void Draw() = 0;              // with the current projection
  virtual void ClearSpriteBuffer() = 0; // drops this frame's sprites undrawn
  // Screen rectangle and play area (left, top, right, bottom; pixels).
  virtual void SetPlayArea(float left, float top, float right, float bottom, float playLeft, float playTop,
                           float playRight, float playBottom) = 0;
};

// The dialogue-choice list.
class DialogTask : public Task {
 public:
  using Task::Task;
  virtual bool IsShowing() = 0;
};

// A menu with a sprite bundle that loads in the background.
class MenuTask : public Task {
 public:
  using Task::Task;
  virtual bool IsBundleReady() { return true; }  // true without a bundle
};

class ZindleMenuTask : public MenuTask {
 public:
  using MenuTask::MenuTask;
  virtual void SetStopGameOnOpen(int32_t mode) = 0;  // 1 after the game-over box, 0 from back or the engine
};

class SoftPauseMenuTask : public MenuTask {
 public:
  using MenuTask::MenuTask;
  virtual bool IsLongPause() = 0;
  virtual void RequestClose() = 0;  // finishes after its next update
};

// Owns a sprite buffer of 2,048 sprites from Start to Stop and flushes it once
// per update with the default sprite effect: the menus draw into it.
class SpriteBufferRenderTask : public Task {
 public:
  explicit SpriteBufferRenderTask(const char* name);
  TwoDee::SpriteBuffer* GetSpriteBuffer() const { return buffer_.get(); }

  int32_t Update(uint32_t ms) override;
  int32_t Start() override;
  void Stop() override;

 protected:
  ~SpriteBufferRenderTask() override;

 private:
  std::unique_ptr<TwoDee::SpriteBuffer> buffer_;
};
