#include "game/shell/save_manager_game_host.h"

#include <cstdio>
#include <cstring>

#include "classic/engine/savegame_ops.h"
#include "classic/engine/savegame_validation.h"
#include "classic/engine/variables.h"
#include "classic/host/classic_command_ring.h"
#include "classic/host/classic_frame_snapshot.h"
#include "game/saves/save_manager.h"
#include "game/screen/game_task.h"
#include "game/shell/game.h"
#include "game/tasks/message_box.h"
#include "game/tasks/task.h"
#include "game/tasks/task_stack.h"
#include "game/tasks/ui_task_interfaces.h"
#include "game/text/localization_text.h"

namespace {

// A box of words and OK: every failed save or load is told in one.
MessageBoxRequest OkBox(const char* text) {
  MessageBoxRequest box;
  box.text = text;
  box.kind = MessageBoxRequest::kOk;
  return box;
}

// The classic engine's answer to a load in its variable 71.
constexpr int kLoadResultVariable = 71;
constexpr int kLoadRefused = 204;

// The menus that list the save slots, by task name; each implements SlotListMenu.
const char* const kSlotListMenus[] = {
    "Save Load Menu",
    "Zindle Save Load Menu",
};

GameTask* Root() {
  Game* game = Game::Get();
  return game != nullptr ? game->GetTaskRoot() : nullptr;
}

TaskStack* MenuStack() {
  GameTask* root = Root();
  return root != nullptr ? root->GetMenuStack() : nullptr;
}

}  // namespace

int32_t GameSaveManagerHost::ShowBox(const char* key, float seconds, bool yesNo, BoxCallback yes, BoxCallback no) {
  GameTask* root = Root();
  if (root == nullptr) return 0;
  MessageBoxRequest request;
  request.text = key;
  request.seconds = seconds;
  request.kind = yesNo ? MessageBoxRequest::kYesNo : MessageBoxRequest::kNoButtons;
  request.first = yes;
  request.second = no;
  // The save manager's one question is whether to write over a saved game:
  // its yes loses that game, so "No" is focused first, as on every question
  // whose yes loses something.
  request.defaultButton = yesNo ? 1 : 0;
  Task* box = root->ShowMessageBox(request);
  if (box == nullptr) return 0;
  // A question closes itself when it is answered and the stack owns it: only
  // a box without buttons, which the save manager closes, is held here (a
  // question held here was never given back).
  if (yesNo) return ++nextBox_;
  box->AddRef();
  boxes_[++nextBox_] = box;
  return nextBox_;
}

void GameSaveManagerHost::CloseBox(int32_t id) {
  const auto found = boxes_.find(id);
  if (found == boxes_.end()) return;
  Task* box = found->second;
  boxes_.erase(found);
  // Closed wherever it is: on the stack, or still queued when the write was
  // quicker than the frame that pushes it (removing it from the stack alone
  // then missed it, and it stayed up for its whole time).
  if (GameTask* root = Root()) root->CloseMessageBox(box);
  box->Release();
}

void GameSaveManagerHost::RequestSaveIndicator() {
  Game* game = Game::Get();
  if (game != nullptr) game->GetTaskRootRef().RequestSaveIndicator();
}

int32_t GameSaveManagerHost::DefaultTextLanguage() { return GetDefaultLanguage(); }

bool GameSaveManagerHost::IsSaveAllowed() {
  Game* game = Game::Get();
  return game != nullptr && game->IsSaveAllowed();
}

bool GameSaveManagerHost::SaveEngine(int32_t engineSlot, const char* description) {
  vrask::setSaveDescription(description);
  return vrask::saveGameSlot(engineSlot);
}

int32_t GameSaveManagerHost::CurrentRoom() {
  Game* game = Game::Get();
  return game != nullptr ? game->GetCurrentRoom() : 0;
}

bool GameSaveManagerHost::StartEngineLoad(int32_t engineSlot) {
  vrask::ClassicFrameSnapshot::SetHold(true);
  if (vrask::ClassicCommandRing::Post(vrask::kCmdLoadGame, engineSlot, &OnEngineLoadRun)) return true;
  // No load will run to let the held frames go.
  vrask::ClassicFrameSnapshot::SetHold(false);
  return false;
}

// Inside the engine's pass, right after the load: variable 71 holds its
// result. A refused load has already let the held frames go.
void GameSaveManagerHost::OnEngineLoadRun(int /*code*/, int engineSlot) {
  if (vrask::readVariable(kLoadResultVariable) != kLoadRefused) return;
  if (SaveManager* saves = SaveManager::Get()) saves->OnEngineLoadRefused(saves::GameSlotOfEngineSlot(engineSlot));
}

void GameSaveManagerHost::StartClassicGame() {
  Game* game = Game::Get();
  if (game == nullptr) return;
  const TaskStack* menus = MenuStack();
  loadStartsGame_ = menus == nullptr || !menus->HasTaskNamed("VraskGameTask");
  game->RequestStartClassicGame();
}

bool GameSaveManagerHost::CheckEngineImage(const uint8_t* image, size_t size, char* why, size_t whySize) {
  return vrask::checkSaveStreamIntegrity(image, static_cast<uint32_t>(size), why, static_cast<int>(whySize)) ==
         vrask::SaveCheck::kOk;
}

void GameSaveManagerHost::OnLoadRefused(int32_t /*slot*/, bool engineRefused) {
  TellLoadDidNotHappen(kDamagedSaveText, engineRefused);
}

void GameSaveManagerHost::OnLoadFailed(int32_t /*slot*/, bool gameStarted) {
  TellLoadDidNotHappen(kLoadFailedText, gameStarted);
}

void GameSaveManagerHost::TellLoadDidNotHappen(const char* text, bool gameStarted) {
  GameTask* root = Root();
  if (root == nullptr) return;
  // The game started for the load would be a new game nobody chose: back to
  // the title, where the box waits over the menu.
  if (gameStarted && loadStartsGame_ && !root->IsStartGamePending()) {
    const MessageBoxRequest box = OkBox(text);
    root->StartTitle(false, &box);
    if (root->IsStartGamePending()) return;
  }
  ShowOkBox(text);
}

void GameSaveManagerHost::OnSaveFailed(int32_t /*slot*/, bool keptAside) {
  ShowOkBox(keptAside ? kSaveFailedKeptText : kSaveFailedText);
}

void GameSaveManagerHost::OnAutosaveFailed(int32_t /*slot*/, bool keptAside) {
  ShowOkBox(keptAside ? kAutosaveFailedKeptText : kAutosaveFailedText);
}

void GameSaveManagerHost::OnSettingsNotKept() { ShowOkBox(kSettingsNotKeptText); }

void GameSaveManagerHost::ShowOkBox(const char* text) {
  GameTask* root = Root();
  if (root == nullptr) return;
  root->ShowMessageBox(OkBox(text));
}

bool GameSaveManagerHost::NamesRoom(int32_t room) {
  Game* game = Game::Get();
  if (game == nullptr) return true;
  char key[32];
  std::snprintf(key, sizeof(key), "ROOM_NAME_%d", static_cast<int>(room));
  // A text that is not found comes back as its key.
  const char* text = game->LookupText(key);
  return text != nullptr && std::strcmp(text, key) != 0;
}

bool GameSaveManagerHost::IsSaveLoadMenuOpen() {
  const TaskStack* menus = MenuStack();
  if (menus == nullptr) return false;
  for (const char* name : kSlotListMenus) {
    if (menus->HasTaskNamed(name)) return true;
  }
  return false;
}

// The save manager has just read the slots again; the rows follow at once.
void GameSaveManagerHost::OnSlotsChanged() {
  const TaskStack* menus = MenuStack();
  if (menus == nullptr) return;
  for (const char* name : kSlotListMenus) {
    if (auto* menu = dynamic_cast<SlotListMenu*>(menus->FindByName(name))) menu->RefreshSlots();
  }
}

void GameSaveManagerHost::ApplySettings(const saves::SaveSettingsBlock& block) {
  Game* game = Game::Get();
  if (game == nullptr) return;
  // The interface texts follow the saved text language, as the classic engine does.
  game->ReloadTexts(block.textLanguage);
  GameOptions& options = game->GetMutableOptions();
  options.SetSubtitles(block.textLanguage == -1 ? 0 : block.subtitles);
  options.SetCommentary(block.commentary);
  options.SetRemasteredArt(block.remasteredArt);
  options.SetVoiceLanguage(block.voiceLanguage);
  options.SetHighlightFlag(block.highlight);
  options.SetInterfaceFlagA(block.verbBarRemastered);
  options.SetInterfaceFlagB(block.verbBarClassic);
  options.SetMusicVolume(block.musicVolume);
  options.SetVoiceVolume(block.voiceVolume);
  options.SetEffectsVolume(block.effectsVolume);
  options.SetMusicMode(block.musicMode);
  options.SetSfxMode(block.effectsMode);
}

std::unique_ptr<SaveManagerService> MakeGameSaveManager(PlatformServicesBlock* block) {
  return std::make_unique<SaveManager>(std::make_unique<GameSaveManagerHost>(), block);
}
