/*
 * Runs the title screen as a small state machine and then gives the menu stack its next task.
 * Update moves the clocks, picks the state and calls HandOver at the end, while Render only reads
 * state and clocks through GetFade and GetCrossFade. The constructor already takes hold of the
 * title bundle and the main menu. Stop lets the bundle go, and the menu either moves to the stack
 * or is released by the destructor.
 */
#include "game/screen/start_game_task.h"

#include "game/screen/game_task.h"
#include "game/screen/game_task_host.h"
#include "game/services/shell_services.h"
#include "game/tasks/task_factory.h"
#include "game/tasks/task_stack.h"
#include "game/tasks/ui_task_interfaces.h"
#include "game/view/view_layout.h"
#include "render/render_device.h"
#include "twodee/image.h"
#include "twodee/sprite_buffer.h"
#include "twodee/twodee_resources.h"

namespace UI {

namespace {

constexpr const char* kTitleBundle = "TitleScreen";
constexpr const char* kRemasteredTitle = "StartScreen";
constexpr const char* kClassicTitle = "StartScreen8Bit";

}  // namespace

StartGameTask::StartGameTask(GameTask* root, TwoDee::SpriteBuffer* buffer)
    : Task(kName), root_(root), host_(root->GetHost()), buffer_(buffer) {
  // Without sprites the handle stays null, which IsTitleReady counts as nothing to wait for.
  if (PresentationSprites* sprites = host_->GetSprites()) title_ = sprites->FindBundle(host_->LocalizeName(kTitleBundle));
  if (TaskFactory* factory = root_->GetFactory()) mainMenu_ = factory->CreateMainMenu(buffer_, 0);
}

StartGameTask::~StartGameTask() {
  // HandOver clears the pointer when it passes the menu on, so this releases only a menu that was
  // never used.
  if (mainMenu_ != nullptr) mainMenu_->Release();
}

bool StartGameTask::IsTitleReady() const {
  if (title_.IsNull() || title_.IsReady()) return true;
  PresentationSprites* sprites = host_->GetSprites();
  return sprites != nullptr && sprites->HasBundleFailed(title_);
}

void StartGameTask::RequestCrossFade() {
  // Accepting a request in a later state would run the cross-fade a second time.
  if (crossFade_ == kNoCrossFade) crossFade_ = kCrossFadeRequested;
}

int32_t StartGameTask::Start() {
  stateWatch_.SetMode(qon::Stopwatch::kManual);
  crossFadeWatch_.SetMode(qon::Stopwatch::kManual);
  stateWatch_.Restart();
  crossFadeWatch_.Restart();
  // Start also drops a cross-fade that was requested before it.
  crossFade_ = kNoCrossFade;
  host_->ReadAndApplySettings();
  return 0;
}

void StartGameTask::Stop() { title_.Reset(); }

int32_t StartGameTask::Activate() {
  root_->StartMenuMusic();
  return 0;
}

int32_t StartGameTask::Update(uint32_t ms) {
  if (crossFade_ == kCrossFadeRequested && state_ == kShowing) crossFade_ = kCrossFadeRunning;
  // Tested before the clock advances, so the end is noticed one update after 3 s are reached. In 1
  // ms frames, showing begins at about 0.751 s and fading out at about 3.752 s.
  if (crossFade_ == kCrossFadeRunning && crossFadeWatch_.GetElapsedSeconds() >= kCrossFadeSeconds) {
    crossFade_ = kCrossFadeDone;
  }
  const double seconds = ms * 0.001;
  stateWatch_.Advance(seconds);
  if (crossFade_ == kCrossFadeRunning) crossFadeWatch_.Advance(seconds);

  const double elapsed = stateWatch_.GetElapsedSeconds();
  // At most one state change happens per update, and the time left over is dropped: a single 5000
  // ms update goes from fading in to showing, no further.
  int32_t next = state_;
  if (state_ == kFadingIn && elapsed > kFadeSeconds) {
    next = kShowing;
  } else if (state_ == kShowing && elapsed > kShowSeconds) {
    // Without a prepared main menu only the time counts; a menu whose bundle
    // failed will never be readier (it still answers its keys).
    const bool menuReady = mainMenu_ == nullptr || mainMenu_->IsBundleReady() || mainMenu_->HasBundleFailed();
    if (menuReady && crossFade_ != kCrossFadeRunning) next = kFadingOut;
  } else if (state_ == kFadingOut && elapsed > kFadeSeconds) {
    next = kDone;
  }
  if (next != state_) {
    state_ = next;
    // Each state counts from zero, and GetFade relies on that.
    stateWatch_.Restart();
  }
  if (state_ == kDone) HandOver();
  return 0;
}

void StartGameTask::HandOver() {
  // Update calls this on every frame after the title is done, but the next task may be queued only
  // once.
  if (handedOver_) return;
  handedOver_ = true;
  Task* next = nullptr;
  // In this branch the prepared menu is not used and stays with this task until the destructor
  // releases it.
  if (host_->GetUserState() == 1) {
    host_->QueueLoadCurrentSlot();
    if (TaskFactory* factory = root_->GetFactory()) next = factory->CreateClassicGameTask(buffer_);
  } else {
    root_->SwitchMenuTvChannel(0);
    next = mainMenu_;
    // The menu now goes to the stack. Keeping the pointer would make the destructor release it as
    // well.
    mainMenu_ = nullptr;
  }
  TaskStack* menus = root_->GetMenuStack();
  if (next != nullptr && menus != nullptr) menus->QueuePopTo(next);
  // Queued behind the pop: it lands on top of the new menu.
  if (boxOnHandOver_) root_->ShowMessageBox(box_);
}

void StartGameTask::ShowBoxOnHandOver(const MessageBoxRequest& box) {
  box_ = box;
  boxOnHandOver_ = true;
}

float StartGameTask::GetCrossFade() const {
  // The look is complete at 1.5 s although the state runs to 3 s. The clock then keeps its last
  // reading, so the classic picture stays up during the fade-out.
  const float t = static_cast<float>(crossFadeWatch_.GetElapsedSeconds()) / kCrossFadeLookSeconds;
  return Smoothstep(t);
}

float StartGameTask::GetFade() const {
  const float elapsed = static_cast<float>(stateWatch_.GetElapsedSeconds());
  switch (state_) {
    case kFadingIn:
      // Halfway, at 0.375 s, the opacity is 0.5. The fade-out mirrors this curve.
      return elapsed < kFadeSeconds ? Smoothstep(elapsed / kFadeSeconds) : 1.0f;
    case kShowing:
      return 1.0f;
    case kFadingOut:
      return elapsed < kFadeSeconds ? 1.0f - Smoothstep(elapsed / kFadeSeconds) : 0.0f;
    default:
      return 0.0f;
  }
}

int32_t StartGameTask::Render(uint32_t) {
  if (!title_.IsReady() || buffer_ == nullptr) return 1;
  const float x = GetCrossFade();
  const float f = GetFade();
  const float w = static_cast<float>(Renderer::GetViewportWidth());
  const float h = static_cast<float>(Renderer::GetViewportHeight());
  // Drawn first and over the whole viewport, so it fills what the fitted picture leaves uncovered
  // and remains when the images are not ready.
  buffer_->AddSprite(0, 0, w, h, 0.0f, 0, 0, 1, 1, 0, 0, 0, 1, qon::ResourceHandle());
  PresentationSprites* sprites = host_->GetSprites();
  if (sprites == nullptr) return 0;
  const TwoDee::Image* remastered = TwoDee::GetReadyImage(sprites->FindImage(title_, kRemasteredTitle));
  const TwoDee::Image* classic = TwoDee::GetReadyImage(sprites->FindImage(title_, kClassicTitle));
  if (remastered == nullptr || classic == nullptr || remastered->GetWidth() == 0 || remastered->GetHeight() == 0) {
    return 0;
  }
  // Both pictures share the rectangle worked out from the remastered one, so they line up during
  // the cross-fade.
  const float aspect = static_cast<float>(remastered->GetWidth()) / static_cast<float>(remastered->GetHeight());
  const DisplayRect r = FitRect(aspect, DisplayRect{0.0f, 0.0f, w, h});
  // The remastered picture keeps its full opacity f beneath the classic one. If both were at half,
  // a quarter of the backdrop would show through. At x = 1 it is dropped, or it would shine
  // through the classic picture during the fade-out.
  remastered->DrawInRect(buffer_, r.left, r.top, r.Right(), r.Bottom(), 0.0f,
                         qon::Colour(1, 1, 1, x < 1.0f ? f : 0.0f));
  classic->DrawInRect(buffer_, r.left, r.top, r.Right(), r.Bottom(), 0.0f, qon::Colour(1, 1, 1, f * x));
  return 0;
}

}  // namespace UI
