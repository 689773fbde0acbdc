#pragma once
// UI::BonusMenuTask ("Bonus Menu"): one full-screen picture with three
// hotspots that light up when focused: the concept art (opens the viewer,
// UI::ConceptArtMenuTask, over this menu at half opacity), a sticky note (the
// developer commentary on or off, in place; the picture shows the note as it
// is) and back (the settings are written once, then the menu fades out and
// ends). A badge shows while concept art is new since the viewer was last
// opened. Shares its opener's context. Main thread only.

#include <cstdint>

#include "runtime/resource_handle.h"
#include "ui/menus/menu_task.h"

namespace TwoDee::UI {
class Button;
class RotatedButton;
}  // namespace TwoDee::UI

namespace UI {

class BonusMenuTask : public MenuTask {
 public:
  static constexpr const char* kName = "Bonus Menu";
  enum Action : int32_t { kNone = 0, kConceptArt = 1, kCommentary = 2, kBack = 3 };

  explicit BonusMenuTask(TwoDee::UI::Context* context);

  // --- Task ---
  int32_t Update(uint32_t ms) override;
  int32_t Activate() override;  // also what the viewer calls as it leaves
  int32_t Start() override;
  void Stop() override;
  bool IsFinished() override { return fadedOut_ != 0 && action_ == kBack; }

  // --- Menu ---
  void OnFadeInDone(const TwoDee::UI::ComponentEventArgs& args) override;
  void OnFadeOutDone(const TwoDee::UI::ComponentEventArgs& args) override;
  void SetInputEnabled(bool on) override;

  void RunAction(int32_t action);  // ignored while an action is set
  void SetCommentaryLook(bool on);  // the background and the note's picture

  int32_t GetAction() const { return action_; }
  bool IsFadedOut() const { return fadedOut_ != 0; }
  TwoDee::UI::Button* GetBackground() const { return background_; }
  TwoDee::UI::RotatedButton* GetConceptArt() const { return conceptArt_; }
  TwoDee::UI::RotatedButton* GetStickyNote() const { return stickyNote_; }
  TwoDee::UI::RotatedButton* GetBack() const { return back_; }
  TwoDee::UI::RotatedButton* GetBadge() const { return badge_; }

 protected:
  ~BonusMenuTask() override = default;

 private:
  using Handler = void (BonusMenuTask::*)(const TwoDee::UI::ControlEventArgs&);
  TwoDee::UI::RotatedButton* MakeHotspot(Handler handler, float x, float y, const char* sprite, float degrees,
                                         float heightFactor);
  void OnConceptArtClicked(const TwoDee::UI::ControlEventArgs&) { RunAction(kConceptArt); }
  void OnStickyNoteClicked(const TwoDee::UI::ControlEventArgs&) { RunAction(kCommentary); }
  void OnBackClicked(const TwoDee::UI::ControlEventArgs&) { RunAction(kBack); }
  void OnHotspotFocusChanged(const TwoDee::UI::ControlEventArgs& args);
  void ReleaseImages();

  TwoDee::UI::Button* background_ = nullptr;
  qon::ResourceHandle backgroundOff_, backgroundOn_, stickieOff_, stickieOn_;
  TwoDee::UI::RotatedButton* conceptArt_ = nullptr;
  TwoDee::UI::RotatedButton* stickyNote_ = nullptr;
  TwoDee::UI::RotatedButton* back_ = nullptr;
  TwoDee::UI::RotatedButton* badge_ = nullptr;
  int32_t action_ = kNone;
  uint8_t fadedOut_ = 0;
};

}  // namespace UI
