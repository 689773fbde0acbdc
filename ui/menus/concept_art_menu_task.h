#pragma once
// UI::ConceptArtMenuTask ("Concept Art Menu"): the concept-art viewer the bonus
// menu opens over itself on its own context. One page of the 156 at a time,
// scaled between a left and a right arrow, with a page counter (the page and
// the last page whose art the data holds); only pages the progress tracker
// has unlocked can be reached (paging wraps round), and with none unlocked a
// lock picture stands in at its own size, without arrows. Opening it clears
// the new-art badge. Main thread only.

#include <cstdint>

#include "runtime/fixed_string.h"
#include "runtime/resource_handle.h"
#include "ui/menus/button_container.h"
#include "ui/menus/menu_task.h"

namespace TwoDee::UI {
class Button;
}

namespace UI {

class ConceptArtMenuTask : public MenuTask {
 public:
  static constexpr const char* kName = "Concept Art Menu";
  static constexpr int32_t kPageCount = 156;
  enum Action : int32_t { kNone = 0, kBack = 3 };

  explicit ConceptArtMenuTask(TwoDee::UI::Context* context);

  // --- Task ---
  int32_t Update(uint32_t ms) override;
  int32_t Activate() override;
  int32_t Start() override;
  void Stop() override;
  bool IsFinished() override { return fadedOut_ != 0 && action_ == kBack; }

  // --- Menu ---
  void Relayout() override;  // the framework's, then the picture fitted between the arrows, clear of Back
  void OnFadeInDone(const TwoDee::UI::ComponentEventArgs& args) override;
  void OnFadeOutDone(const TwoDee::UI::ComponentEventArgs& args) override;
  void SetInputEnabled(bool on) override;

  void ShowPage(int32_t page);
  static bool IsPageUnlocked(int32_t page);
  // The next unlocked page after from, wrapping round; -1 when there is none.
  static int32_t NextUnlockedPage(int32_t from);
  static int32_t PreviousUnlockedPage(int32_t from);
  // page + 1 in three digits: page 0 is "001", page 155 "156".
  static qon::FixedString<16> PageLabel(int32_t page);
  // The last page whose art bundle the presentation index names (in the text
  // language or not); 0 when it names none, so the lock counts as one page.
  // Asks the index only: nothing is loaded.
  static int32_t LastPage();
  void RunAction(int32_t action);  // 3: back; ignored while an action is set
  void ShowPreviousPage();  // nothing when no other page is unlocked
  void ShowNextPage();

  int32_t GetCurrentPage() const { return currentPage_; }
  bool IsShowingUnlocked() const { return shownUnlocked_ != 0; }
  int32_t GetAction() const { return action_; }
  TwoDee::UI::Button* GetPicture() const { return picture_; }
  TwoDee::UI::Button* GetPageCaption() const { return pageCaption_; }
  TwoDee::UI::Button* GetTotalCaption() const { return totalCaption_; }
  TwoDee::UI::Button* GetBackButton() const { return back_.GetBackground(); }
  TwoDee::UI::Button* GetLeftArrow() const { return left_.GetBackground(); }
  TwoDee::UI::Button* GetRightArrow() const { return right_.GetBackground(); }
  const qon::ResourceHandle& GetPageBundle() const { return pageBundle_; }

 protected:
  ~ConceptArtMenuTask() override = default;

 private:
  void InitContainer(ButtonContainer* container);
  TwoDee::UI::Button* MakeCaption(TwoDee::UI::Control* parent, float x, float y, const char* text, bool centre,
                                  float width);
  void OnBackClicked(const TwoDee::UI::ControlEventArgs&) { RunAction(kBack); }
  void OnLeftClicked(const TwoDee::UI::ControlEventArgs&) { ShowPreviousPage(); }
  void OnRightClicked(const TwoDee::UI::ControlEventArgs&) { ShowNextPage(); }
  void OnContainerFocusChanged(const TwoDee::UI::ControlEventArgs& args);

  qon::ResourceHandle pageBundle_;
  ButtonContainer back_;
  ButtonContainer left_;
  ButtonContainer right_;
  TwoDee::UI::Button* pageCaption_ = nullptr;
  TwoDee::UI::Button* totalCaption_ = nullptr;
  TwoDee::UI::Button* bar_ = nullptr;
  TwoDee::UI::Button* picture_ = nullptr;
  int32_t currentPage_ = 0;
  uint8_t shownUnlocked_ = 0;
  int32_t action_ = kNone;
  uint8_t fadedOut_ = 0;
};

}  // namespace UI
