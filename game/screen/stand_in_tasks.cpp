/*
 * Supplies simple tasks that carry the task stacks from splash through menus into the classic game
 * and back. The factory methods at the end each return a new task, which the stack then drives
 * through Start, Update, Render and Stop. The menus and the message box read their input through
 * the host during Update and raise a closed flag that IsFinished reports. Work on the games
 * themselves also goes through the host. The main menu registers itself in the factory from Start
 * to Stop, so the factory must outlive it.
 */
#include "game/screen/stand_in_tasks.h"

#include <memory>

#include "game/screen/game_task.h"
#include "game/screen/game_task_host.h"
#include "game/screen/least_message_box.h"
#include "game/tasks/task_stack.h"
#include "game/tasks/ui_task_interfaces.h"
#include "runtime/resource_handle.h"
#include "twodee/sprite_buffer.h"

namespace {

// Ends after its seconds.
class StandInSplash : public Task {
 public:
  // Kept in milliseconds to match Update: 2.5 seconds become 2500. Zero or negative seconds make
  // the splash finished before its first update.
  explicit StandInSplash(float seconds) : Task("Splash"), remainingMs_(seconds * 1000.0f) {}
  int32_t Update(uint32_t ms) override {
    remainingMs_ -= static_cast<float>(ms);
    return 0;
  }
  bool IsFinished() override { return remainingMs_ <= 0.0f; }

 private:
  float remainingMs_;
};

// Owns a 2,048-sprite buffer and flushes it after the frame's drawing.
class StandInRenderTask : public Task {
 public:
  StandInRenderTask() : Task("UI::RenderTask") {}
  int32_t Start() override {
    // The buffer exists from Start to Stop, not for the task's whole life, so Render has to test
    // for it.
    buffer_ = std::make_unique<TwoDee::SpriteBuffer>(2048, TwoDee::SpriteBuffer::kSortNone, false, true);
    return 0;
  }
  int32_t Render(uint32_t) override {
    if (buffer_) buffer_->Flush(qon::ResourceHandle());
    return 0;
  }
  void Stop() override { buffer_.reset(); }

 private:
  std::unique_ptr<TwoDee::SpriteBuffer> buffer_;
};

// Closes on accept or back.
template <typename Base>
class ClosingMenu : public Base {
 public:
  ClosingMenu(const char* name, GameTaskHost* host) : Base(name), host_(host) {}
  int32_t Update(uint32_t) override {
    const MenuButtons buttons = host_->GetMenuButtons();
    // The flag latches: letting go of the button does not reopen the menu while it waits to be
    // taken off the stack.
    if (buttons.accept || buttons.back) closed_ = true;
    return 0;
  }
  bool IsFinished() override { return closed_; }

 protected:
  GameTaskHost* host_;
  bool closed_ = false;
};

// With pause mode 0 the buttons are not read and closed_ stays false, so this menu does not end by
// itself. It stays until the requested game start pops it. Other modes use the closing behaviour
// of the base.
class StandInMainMenu : public ClosingMenu<MenuTask> {
 public:
  StandInMainMenu(StandInTaskFactory* factory, int32_t pauseMode)
      : ClosingMenu("Main Menu", factory->GetHost()), factory_(factory), pauseMode_(pauseMode) {}

  int32_t Start() override {
    factory_->SetActiveMainMenu(this);
    return 0;
  }
  void Stop() override {
    // Another main menu may have registered itself before this one stops. Clearing without the
    // test would wipe out that newer entry.
    if (factory_->GetActiveMainMenu() == this) factory_->SetActiveMainMenu(nullptr);
  }
  int32_t Update(uint32_t ms) override {
    if (pauseMode_ != 0) return ClosingMenu::Update(ms);
    // Updates go on until the start request is served, so the flag keeps the request from being
    // repeated on each frame.
    if (!newGameStarted_) StartNewGame();
    return 0;
  }

 private:
  // The game starts through the Game's start request: on its next tick the
  // classic game task is found or made and popped to, in place of this menu.
  void StartNewGame() {
    newGameStarted_ = true;
    host_->SetGameplayActive(true);
    host_->RequestStartClassicGame();
  }

  StandInTaskFactory* factory_;
  int32_t pauseMode_;
  bool newGameStarted_ = false;
};

// The earlier game's menu without its pictures: opened after the game-over
// box it stops the game first. Accept resumes the running game or starts a
// new one; back leaves the earlier game for the classic one.
class StandInZindleMenu : public ClosingMenu<MenuTask>, public ZindleMenuTask {
 public:
  explicit StandInZindleMenu(GameTaskHost* host) : ClosingMenu("Zindle Menu", host) {}
  // Takes effect at the next Start, so it has to be called before the menu is opened.
  void SetStopGameOnOpen(int32_t mode) override { stopGameOnOpen_ = mode; }
  int32_t Start() override {
    if (stopGameOnOpen_ != 0) {
      // Used up by one opening: a later Start leaves the game alone unless the mode is set again.
      stopGameOnOpen_ = 0;
      // False stops the game without going back to the classic one, because this menu is still
      // open. Leaving with back passes true instead.
      host_->StopZindleGame(false);
    }
    return 0;
  }
  int32_t Update(uint32_t) override {
    // A button still held after closing would otherwise start or stop the game again before the
    // stack removes the menu.
    if (closed_) return 0;
    const MenuButtons buttons = host_->GetMenuButtons();
    // Accept wins when both buttons are down in the same frame.
    if (buttons.accept) {
      closed_ = true;
      // A running game needs no call here, as closing the menu is enough to return to it.
      if (!host_->IsZindleGameActive()) host_->StartZindleGame();
    } else if (buttons.back) {
      closed_ = true;
      host_->StopZindleGame(true);
    }
    return 0;
  }

 private:
  int32_t stopGameOnOpen_ = 0;
};

// Reads no buttons: RequestClose is what finishes it. Being see-through and not a long pause is
// reported to the code that holds the task.
class StandInSoftPause : public MenuTask, public SoftPauseMenuTask {
 public:
  StandInSoftPause() : MenuTask("Soft Pause Menu") {}
  bool IsSeeThrough() override { return true; }
  bool IsLongPause() override { return false; }
  void RequestClose() override { closed_ = true; }
  bool IsFinished() override { return closed_; }

 private:
  bool closed_ = false;
};

// Starts, pauses, resumes and stops the classic job with the task's life.
class StandInClassicGameTask : public Task {
 public:
  StandInClassicGameTask(GameTaskHost* host, GameTask* root) : Task("VraskGameTask"), host_(host), root_(root) {}
  // The overlay's frame logic runs while the game is the top of the menu stack.
  int32_t Update(uint32_t ms) override {
    if (GameplayOverlay* overlay = root_ != nullptr ? root_->GetOverlay() : nullptr) overlay->UpdateInteraction(ms);
    return 0;
  }
  int32_t Start() override {
    // The job is created once here. Activate and Deactivate then only switch it on and off as the
    // task gains and loses its place, and Stop ends it.
    host_->StartClassicFiber();
    host_->PauseClassicFiber();  // it runs once the stack activates the task
    return 0;
  }
  int32_t Activate() override {
    host_->ResumeClassicFiber();
    return 0;
  }
  int32_t Deactivate() override {
    host_->PauseClassicFiber();
    return 0;
  }
  void Stop() override { host_->StopClassicFiber(); }

 private:
  GameTaskHost* host_;
  GameTask* root_;
};

class StandInMessageBox : public Task, public MessageBoxTask {
 public:
  StandInMessageBox(GameTaskHost* host, const MessageBoxRequest& request, TwoDee::SpriteBuffer* buffer)
      : Task("Message Box"), host_(host), request_(request), buffer_(buffer),
        remainingMs_(request.seconds * 1000.0f) {
    // Called in the body because keys_, callbacks_ and buttonCount_ are declared after the other
    // members, and their initialisers must have run before they are filled. Entry i of both arrays
    // belongs to the same button.
    buttonCount_ = request.ResolveButtons(keys_, callbacks_);
  }

  bool IsSeeThrough() override { return !request_.alone; }
  bool IsFinished() override { return closed_; }
  // Only leaves a mark. The box closes in its next Update, so the callbacks run there and not
  // inside the caller.
  void RequestClose() override { closeRequested_ = true; }

  int32_t Update(uint32_t ms) override {
    if (closed_) return 0;
    // A close request comes before the countdown and the buttons. The null argument means no
    // button was pressed, so just onClose runs.
    if (closeRequested_) {
      Close(nullptr);
      return 0;
    }
    // Only a box without buttons counts down: 2 seconds at 16 ms a frame last 125 updates. With
    // buttons, the seconds have no effect.
    if (buttonCount_ == 0) {
      remainingMs_ -= static_cast<float>(ms);
      if (remainingMs_ <= 0.0f) Close(nullptr);
      return 0;
    }
    const int32_t choice = ReadLeastMessageBoxChoice(host_, buttonCount_, request_.anyAnswer);
    // A negative choice means no answer yet. The chosen button may have no callback, which Close
    // allows for.
    if (choice >= 0) Close(callbacks_[choice]);
    return 0;
  }

  int32_t Render(uint32_t) override {
    if (!buffer_ || closed_) return 0;
    DrawLeastMessageBox(host_, buffer_, request_.text, keys_, buttonCount_, 1.0f);
    return 0;
  }

 private:
  // Update returns early once closed_ is set, so the callbacks run once per box. The button's own
  // callback comes before onClose.
  void Close(MessageBoxCallback button) {
    {
      // The inner braces release the lock before the callbacks run, so they do not run under it.
      // By then closed_ is already set, and the box no longer draws.
      qon::ScopedLock hold(GetMessageBoxLock());
      closed_ = true;
    }
    if (button) button();
    if (request_.onClose) request_.onClose();
  }

  GameTaskHost* host_;
  MessageBoxRequest request_;
  TwoDee::SpriteBuffer* buffer_;
  float remainingMs_;
  bool closed_ = false;
  bool closeRequested_ = false;
  int32_t buttonCount_ = 0;
  const char* keys_[MessageBoxRequest::kMaxButtons] = {};
  MessageBoxCallback callbacks_[MessageBoxRequest::kMaxButtons] = {};
};

}  // namespace

SpriteBufferRenderTask* StandInTaskFactory::CreateMenuRenderTask() {
  return new SpriteBufferRenderTask("UI::Menu Render Task");
}

Task* StandInTaskFactory::CreateRenderTask() { return new StandInRenderTask(); }

// The buffer and the bundle name are ignored, since this splash only measures time.
Task* StandInTaskFactory::CreateSplash(TwoDee::SpriteBuffer*, const char*, float seconds) {
  return new StandInSplash(seconds);
}

// The menu gets the factory itself, not just the host, because it has to register as the active
// main menu.
MenuTask* StandInTaskFactory::CreateMainMenu(TwoDee::SpriteBuffer*, int32_t pauseMode) {
  return new StandInMainMenu(this, pauseMode);
}

MenuTask* StandInTaskFactory::CreateZindleMenu(TwoDee::SpriteBuffer*) { return new StandInZindleMenu(host_); }

Task* StandInTaskFactory::CreateControlsMenu(TwoDee::SpriteBuffer*, bool) {
  return new ClosingMenu<MenuTask>("Controls Menu", host_);
}

Task* StandInTaskFactory::CreateClassicGameTask(TwoDee::SpriteBuffer*) {
  return new StandInClassicGameTask(host_, root_);
}

MenuTask* StandInTaskFactory::CreateSoftPauseMenu(TwoDee::SpriteBuffer*) { return new StandInSoftPause(); }

// The box keeps its own copy of the request but only a pointer to the buffer, which must stay
// alive while the box can render.
Task* StandInTaskFactory::CreateMessageBox(const MessageBoxRequest& request, TwoDee::SpriteBuffer* buffer) {
  return new StandInMessageBox(host_, request, buffer);
}
