#pragma once
// UI::Commentary ("UI::Commentary"): connects the player to the developer
// commentary (game/progress/commentary_tracker.h). Every frame it advances the
// tracker, turns the commentary start and stop actions (input bits 10 and 11)
// into Start and Stop, resets the prompt when the room changes and lets the
// points that play by themselves start. Over the finished frame it draws the
// prompt that offers commentary (a text around the picture of the key or pad
// button) or, while commentary plays, a band with the spoken text two lines
// at a time. It lives in the "Gameplay UI" list; frame composition calls Draw
// and the view layout SetLayout every frame. Main thread only.

#include <cstdint>

#include "game/tasks/ui_task_interfaces.h"
#include "runtime/resource_handle.h"

namespace TwoDee {
class SpriteBuffer;
namespace Text {
class SpriteFont;
}
}  // namespace TwoDee

namespace UI {

class Commentary : public CommentaryTask {
 public:
  static constexpr const char* kName = "UI::Commentary";
  static constexpr uint32_t kStartAction = 10;
  static constexpr uint32_t kStopAction = 11;
  static constexpr uint32_t kPromptMs = 5000;      // full opacity
  static constexpr uint32_t kPromptFadeMs = 500;   // then gone
  static constexpr int32_t kNoPromptRoom = 92;     // leaving it shows no prompt in the next room

  Commentary();

  int32_t Update(uint32_t ms) override;
  int32_t Start() override;  // 1 without the "Commentary" sheet: no icons, nothing drawn
  void Stop() override;
  void Draw() override;
  void SetLayout(float left, float top, float right, float bottom, float sceneLeft, float sceneTop, float sceneRight,
                 float sceneBottom) override;

  bool CanShowPrompt() const;
  float GetPromptAlpha() const;
  uint32_t GetPromptTimer() const { return promptTimer_; }
  int32_t GetLastRoom() const { return lastRoom_; }
  TwoDee::SpriteBuffer* GetSpriteBuffer() const { return buffer_; }

 protected:
  ~Commentary() override;

 private:
  void DrawCommentaryPrompt(const TwoDee::Text::SpriteFont* font);
  void DrawSubtitleBox(const TwoDee::Text::SpriteFont* font);
  void DrawSubtitleText(const char* text, const TwoDee::Text::SpriteFont* font);

  qon::ResourceHandle sheet_;
  qon::ResourceHandle keyIcon_;
  qon::ResourceHandle padIcon_;
  TwoDee::SpriteBuffer* buffer_ = nullptr;
  uint32_t promptTimer_ = 0;
  int32_t lastRoom_ = -1;
  float screen_[4] = {};  // left, right, top, bottom
  float scene_[4] = {};
};

}  // namespace UI
