/*
 * Answers the overlay's questions from the running Game, which is looked up again on a call and
 * not kept, so this object can outlive it. Speech lines, the text language, the talk-text flag and
 * the program switches come from elsewhere and need no Game. The one state held here is the list
 * of display hooks: AddDisplayHandler fills it, RemoveDisplayHandler takes one out, and the
 * destructor frees what is left.
 */
#include "app/game_overlay_host.h"

#include <algorithm>

#include "classic/host/classic_frame_snapshot.h"
#include "game/services/shell_audio.h"
#include "game/shell/game.h"
#include "game/shell/program_switches.h"
#include "game/tasks/task.h"
#include "game/tasks/task_stack.h"
#include "game/text/localization.h"
#include "runtime/event_chain.h"
#include "runtime/resource_manager.h"
#include "runtime/string_util.h"

namespace {

UI::OverlayRect ToOverlay(const DisplayRect& r) { return {r.left, r.top, r.width, r.height}; }

// Size of the stack array in GetTalkTextBoxes, and so the most boxes one call can return.
constexpr int32_t kMostTalkBoxes = 16;

}  // namespace

// A callback hung on the Game's display event; the handler is the token.
struct GameOverlayHost::DisplayHook {
  // The event calls a member function on an object, so Fire turns that into the plain callback
  // with its user pointer.
  void (*callback)(void*) = nullptr;
  void* user = nullptr;
  TwoDee::UI::Event<void>::Handler* handler = nullptr;
  // Kept so that removal can tell whether the current Game still owns the event subscribed to.
  TwoDee::UI::Event<void>* event = nullptr;
  void Fire() { callback(user); }
};

GameOverlayHost::~GameOverlayHost() {
  for (DisplayHook* hook : hooks_) delete hook;  // the Game's event went with the Game
}

bool GameOverlayHost::IsVerbBarChosen(bool classicArt) {
  Game* game = Game::Get();
  if (game == nullptr) return false;
  const GameOptions& options = game->GetOptions();
  // Classic art reads flag B, the other look flag A; a nonzero value means chosen.
  return (classicArt ? options.GetInterfaceFlagB() : options.GetInterfaceFlagA()) != 0;
}

float GameOverlayHost::GetUiScale() { return Game::Get() != nullptr ? Game::Get()->GetLayoutScale() : 1.0f; }

UI::OverlayRect GameOverlayHost::GetViewRect() {
  return Game::Get() != nullptr ? ToOverlay(Game::Get()->GetRendering().GetViewRect()) : UI::OverlayRect();
}

UI::OverlayRect GameOverlayHost::GetDisplayRect() {
  return Game::Get() != nullptr ? ToOverlay(Game::Get()->GetRendering().GetDisplayRect()) : UI::OverlayRect();
}

bool GameOverlayHost::IsRoomArtClassicOnly() { return Game::Get() != nullptr && Game::Get()->IsRoomArtClassicOnly(); }

float GameOverlayHost::GetClassicPictureWeight() {
  return Game::Get() != nullptr ? Game::Get()->GetClassicPictureWeight() : 0.0f;
}

int32_t GameOverlayHost::GetRemasteredRoom() {
  return Game::Get() != nullptr ? Game::Get()->GetCurrentRoom() : Game::kNoRoom;
}

bool GameOverlayHost::IsClassicGameOnTop() {
  Game* game = Game::Get();
  GameTask* root = game != nullptr ? game->GetTaskRoot() : nullptr;
  TaskStack* stack = root != nullptr ? root->GetMenuStack() : nullptr;
  Task* top = stack != nullptr ? stack->GetTop() : nullptr;
  // A missing Game, task root, menu stack or top task gives false; StringCompare returns 0 for
  // equal names.
  return top != nullptr && qon::StringCompare(top->GetName(), "VraskGameTask") == 0;
}

void GameOverlayHost::RefreshPointerVisibility() {
  if (Game* game = Game::Get()) game->SetPointerVisible(false, false);
}

void* GameOverlayHost::AddDisplayHandler(void (*callback)(void*), void* user) {
  Game* game = Game::Get();
  TwoDee::UI::Event<void>* event = game != nullptr ? game->GetDisplayChangedEvent() : nullptr;
  if (event == nullptr || callback == nullptr) return nullptr;
  auto* hook = new DisplayHook{callback, user, nullptr, event};
  // The hook must exist first, since its address is the receiver the event calls.
  hook->handler = event->Subscribe(hook, &DisplayHook::Fire);
  hooks_.push_back(hook);
  // The caller's token is the hook's address, still owned by this host.
  return hook;
}

void GameOverlayHost::RemoveDisplayHandler(void* token) {
  // The token is only compared as a pointer, so a null, unknown or already removed one does
  // nothing.
  auto it = std::find(hooks_.begin(), hooks_.end(), static_cast<DisplayHook*>(token));
  if (it == hooks_.end()) return;
  DisplayHook* hook = *it;
  hooks_.erase(it);
  Game* game = Game::Get();
  // The stored event may have gone with its Game, so its pointer is compared before it is used.
  // Unsubscribing comes before the delete, or the event would call a freed hook.
  if (game != nullptr && game->GetDisplayChangedEvent() == hook->event) hook->event->RemoveFromChain(hook->handler);
  delete hook;
}

bool GameOverlayHost::IsTalkTextShown() { return vrask::ClassicFrameSnapshot::TalkTextsAdded(); }

int32_t GameOverlayHost::GetTalkTextBoxes(UI::OverlayRect* boxes, int32_t most) {
  Game* game = Game::Get();
  if (game == nullptr || most <= 0) return 0;
  DisplayRect drawn[kMostTalkBoxes];
  // Asked for 20, this requests 16; asked for 5, it requests 5. The caller's array needs room for
  // that many.
  const int count = game->GetRendering().GetTalkTextBoxes(drawn, std::min<int32_t>(most, kMostTalkBoxes));
  for (int i = 0; i < count; ++i) boxes[i] = ToOverlay(drawn[i]);
  return count;
}

const char* GameOverlayHost::Lookup(const char* key) {
  // Without a Game the caller gets its own key pointer back as the text.
  return Game::Get() != nullptr ? Game::Get()->LookupText(key) : key;
}

int32_t GameOverlayHost::GetLanguage() { return GetLocalization()->GetTextLanguage(); }

const char* GameOverlayHost::FindSpeechLine(const char* english, int32_t* index) {
  const SpeechLine line = GetLocalization()->FindSpeechByText(english, index);
  return line ? line.Text() : nullptr;
}

bool GameOverlayHost::IsSpeechLine(int32_t index, const char* english) {
  return GetLocalization()->IsSpeechText(index, english);
}

void GameOverlayHost::PlaySfx(const char* name) {
  if (Game* game = Game::Get(); game != nullptr && game->Subsystems().audio) game->Subsystems().audio->PlaySfx(name);
}

void GameOverlayHost::StopSpeechIfPlaying() {
  if (Game* game = Game::Get(); game != nullptr && game->Subsystems().audio) {
    game->Subsystems().audio->StopSpeechIfPlaying();
  }
}

qon::ResourceHandle GameOverlayHost::GetTable(const char* name) {
  Game* game = Game::Get();
  qon::ResourceManager* manager = game != nullptr ? game->GetResourceManager() : nullptr;
  if (manager == nullptr) return {};
  qon::ResourceHandle table = manager->GetTable(name, 0);
  if (!table.IsReady()) manager->EnsureLoaded(table);  // waits inside the start-up job
  return table;
}

qon::ResourceHandle GameOverlayHost::GetUiFont(int32_t index) {
  Game* game = Game::Get();
  // Indices 0 to 7 reach the Game; -1 or 8 gives an empty handle.
  return game != nullptr && index >= 0 && index < 8 ? game->GetFont(index) : qon::ResourceHandle();
}

bool GameOverlayHost::IsRecordingMode() { return GetProgramSwitches().uiModeRecording != 0; }

bool GameOverlayHost::IsAccessibilityMode() { return GetProgramSwitches().uiModeAccessibility != 0; }
