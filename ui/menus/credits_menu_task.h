#pragma once
// UI::CreditsMenuTask ("Credits Menu"): the rolling credits over a black
// screen, opened from the options menu on that menu's context. It has no
// bundle and no controls: it loads the credits resource at once, gives it the
// whole viewport on every relayout, starts the roll and restarts the menu
// medley on its first activation, advances the credits 1.364 times faster than
// the clock, and finishes without a fade on back or when no section is left
// to start. Leaving brings the menu's TV sound back. A credits file that does
// not load ends the menu on its first update. Main thread only.

#include <cstdint>

#include "runtime/resource_handle.h"
#include "ui/menus/menu_task.h"

namespace Credits {
class Credits;
}

namespace UI {

class CreditsMenuTask : public MenuTask {
 public:
  static constexpr const char* kName = "Credits Menu";
  static constexpr const char* kCreditsName = "ui/credits/credits.credits.xml";
  static constexpr float kTimeScale = 1.364f;  // credit seconds per frame second

  explicit CreditsMenuTask(TwoDee::UI::Context* parentContext);

  // --- Task ---
  int32_t Update(uint32_t ms) override;  // back or the end finish it; then the credits advance
  int32_t Render(uint32_t ms) override;  // black backdrop, the context, the credits
  bool IsSeeThrough() override { return false; }
  int32_t Activate() override;  // the first time: the roll and the medley start
  int32_t Start() override;     // loads the credits at once
  void Stop() override;         // stops the credits, the TV sound returns
  bool IsFinished() override { return finished_ != 0; }

  // --- Menu ---
  void Relayout() override;  // the credits take the whole viewport

  Credits::Credits* GetCredits() const;  // null when the resource did not load
  bool IsStarted() const { return started_ != 0; }

 protected:
  ~CreditsMenuTask() override = default;

 private:
  qon::ResourceHandle credits_;
  int32_t finished_ = 0;
  uint8_t started_ = 0;
};

}  // namespace UI
