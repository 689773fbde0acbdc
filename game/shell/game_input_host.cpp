/*
 * Answers the input controller's questions about the running program and carries its commands
 * back, so the controller needs no direct knowledge of the Game. Queries and commands go to the
 * current Game, to its task tree through Root(), or straight to the classic host for posted keys
 * and the camera. Nothing is cached: each call looks the Game up again and has a fallback for when
 * there is none. MakeGameInput() builds the controller and gives it this host.
 */
#include "game/shell/game_input_host.h"

#include "classic/host/classic_frame_snapshot.h"
#include "classic/host/host_hooks.h"
#include "game/input/game_input_controller.h"
#include "game/input/input_controller_host.h"
#include "game/services/game_scene.h"
#include "game/shell/game.h"
#include "game/tasks/task_stack.h"
#include "game/tasks/ui_task_interfaces.h"
#include "scene/scene.h"

namespace {

// Every answer for "no Game" is the quiet one: no state, nothing open.
class GameInputHost : public InputControllerHost {
 public:
  int32_t GetGameState() override { return Game::Get() != nullptr ? Game::Get()->GetState() : 0; }
  // Without a Game the time step is one frame at 60 a second, cut to whole milliseconds (1000 / 60
  // gives 16), rather than zero.
  uint32_t GetFrameMilliseconds() override { return Game::Get() != nullptr ? Game::Get()->GetFrameMilliseconds() : 16; }
  float GetFrameSeconds() override { return Game::Get() != nullptr ? Game::Get()->GetFrameSeconds() : 1.0f / 60.0f; }
  bool IsGameplayActive() override { return Game::Get() != nullptr && Game::Get()->IsGameplayActive(); }
  bool IsGameplayInputAllowed() override { return Game::Get() != nullptr && Game::Get()->IsGameplayInputAllowed(); }
  bool IsClassicFiberWaiting() override { return Game::Get() != nullptr && Game::Get()->IsClassicFiberWaiting(); }
  bool IsZindleGameActive() override { return Game::Get() != nullptr && Game::Get()->IsZindleGameActive(); }
  bool IsClassicShown() override { return Game::Get() != nullptr && Game::Get()->IsClassicShown(); }
  int32_t GetUserState() override { return Game::Get() != nullptr ? Game::Get()->GetUserState() : 1; }

  ClassicInputFacts GetClassicFacts() override {
    ClassicInputFacts facts;
    ShellSnapshot snapshot;
    // With no Game or no snapshot to read, the caller gets the facts as ClassicInputFacts sets
    // them up; the local snapshot is not looked at.
    if (Game::Get() == nullptr || !Game::Get()->ReadLatestSnapshot(&snapshot)) return facts;
    facts.selection = snapshot.selection;
    facts.cutscene = snapshot.cutscene;
    facts.altActionRoom = snapshot.altActionRoom;
    facts.bitVariable176 = snapshot.bitVariable176;
    facts.bitVariable177 = snapshot.bitVariable177;
    facts.dialogChoiceCount = snapshot.dialogChoices;
    return facts;
  }

  // Both arrays must have room for four floats. Without a Game they are filled with zeros, so a
  // caller that divides by a size taken from them has to expect zero.
  void GetClassicViewMapping(float screen[4], float classic[4]) override {
    Game* game = Game::Get();
    for (int i = 0; i < 4; ++i) {
      screen[i] = game != nullptr ? game->GetPlayAreaScreenRect()[i] : 0.0f;
      classic[i] = game != nullptr ? game->GetPlayAreaClassicRect()[i] : 0.0f;
    }
  }

  // How far the classic camera's view lies from the room scene's own camera: a target of 200 with
  // the room camera at 160 gives 40. Each link on the way may be absent, and the snapshot must
  // have been created before Latest() is asked for.
  float GetClassicCameraLead() override {
    Game* game = Game::Get();
    GameScene* scene = game != nullptr ? game->GetRendering().GetScene() : nullptr;
    const Scene* room = scene != nullptr ? scene->GetRoomScene() : nullptr;
    if (room == nullptr || !vrask::ClassicFrameSnapshot::IsCreated()) return 0.0f;
    // In the room scene's units: the left edge of the classic view.
    return SceneCameraTarget(vrask::ClassicFrameSnapshot::Latest()) - room->GetCameraX();
  }

  GameplayOverlay* GetOverlay() override {
    GameTask* root = Root();
    return root != nullptr ? root->GetOverlay() : nullptr;
  }
  bool IsMainMenuOpen() override { return Root() != nullptr && Root()->IsMainMenuOpen(); }
  bool IsPausingMenuOpen() override { return Root() != nullptr && Root()->IsPausingMenuOpen(); }
  bool IsDialogShowing() override { return Root() != nullptr && Root()->IsDialogShowing(); }
  bool HasMenuTask(const char* name) override {
    TaskStack* menus = Root() != nullptr ? Root()->GetMenuStack() : nullptr;
    return menus != nullptr && menus->HasTaskNamed(name);
  }
  // The argument is ignored: whatever its value, the task root gets the same OnBack().
  void SendBack(int32_t) override {
    if (GameTask* root = Root()) root->OnBack();
  }

  void SetArtMode(bool classic) override {
    if (Game* game = Game::Get()) game->SetArtMode(classic);
  }
  void RequestTitleCrossFade() override {
    if (GameTask* root = Root()) root->RequestTitleCrossFade();
  }
  // The Game is told even when no overlay exists yet; an overlay that does exist is changed at
  // once as well.
  void SetOverlayStyle(int32_t style) override {
    if (Game* game = Game::Get()) game->SetOverlayStyle(style);
    if (GameplayOverlay* overlay = GetOverlay()) overlay->SetStyle(style);
  }
  // The Game gets the addresses of this call's own copies, so anything it writes to them does not
  // reach the caller.
  void SetPointerPosition(float x, float y, bool force) override {
    if (Game* game = Game::Get()) game->SetPointerPosition(&x, &y, force);
  }
  void SkipCutscene() override {
    if (Game* game = Game::Get()) game->SkipCutscene();
  }
  void SetSkipButtonHeld(bool held) override {
    if (Game* game = Game::Get()) game->SetSkipButtonHeld(held);
  }
  bool IsSkipReady() override { return Game::Get() != nullptr && Game::Get()->IsSkipReady(); }
  bool IsEndRoom() override { return Game::Get() != nullptr && Game::Get()->IsEndRoom(); }
  bool IsCommentaryPlaying() override {
    Game* game = Game::Get();
    return game != nullptr && game->Subsystems().trackers && game->Subsystems().trackers->IsCommentaryPlaying();
  }
  void PostClassicKey(int32_t code) override { vrask::hostPostKey(code); }
  void ToggleFullscreen() override {
    if (Game* game = Game::Get()) game->ToggleFullscreen();
  }

 private:
  // Null both without a Game and when the Game has no task root, so callers need only the one
  // check.
  static GameTask* Root() { return Game::Get() != nullptr ? Game::Get()->GetTaskRoot() : nullptr; }
};

}  // namespace

std::unique_ptr<InputService> MakeGameInput() {
  // The controller starts without a host and then takes ownership of this one, so the two live and
  // die together.
  auto input = std::make_unique<GameInputController>(nullptr);
  input->AdoptHost(std::make_unique<GameInputHost>());
  return input;
}
