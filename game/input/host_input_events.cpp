#include "game/input/host_input_events.h"

// Sections: the target, dispatch, keys.

#include <SDL2/SDL.h>

#include "game/input/game_input_controller.h"
#include "game/input/input_controller_host.h"
#include "game/tasks/ui_task_interfaces.h"
#include "runtime/countdown_timer.h"

namespace {

GameInputController* g_controller = nullptr;

// Key-downs closer together than this are dropped, whichever keys they are,
// except a modifier's own key-down: it neither starts the gap nor is dropped
// by it, so that the key pressed with it (Alt and Return) is not lost.
// Never started, the countdown counts as expired: the first key-down passes.
constexpr uint32_t kKeyGapMs = 100;
qon::CountdownTimer g_keyGap;


bool IsMenuOpen(InputControllerHost* host) { return host->IsPausingMenuOpen() || host->IsMainMenuOpen(); }

// The menu keys. False when the key ends here.
bool OnMenuKey(const SDL_KeyboardEvent& event, GameInputController* input, InputControllerHost* host) {
  switch (event.keysym.sym) {
    case SDLK_BACKSPACE:
    case SDLK_DELETE:
      input->SetButton(5);
      if (!IsMenuOpen(host)) host->SkipCutscene();
      return true;
    case SDLK_RETURN:
      if ((event.keysym.mod & KMOD_ALT) != 0) {
        host->ToggleFullscreen();
      } else {
        input->SetButton(4);
      }
      return true;
    case SDLK_ESCAPE:
      if (event.repeat != 0) return false;
      // A message box takes it as back, over the game too: the box is modal.
      if (IsMenuOpen(host) || host->HasMenuTask("Credits Menu") || host->HasMenuTask("Controls Menu") ||
          host->HasMenuTask("Message Box")) {
        input->SetButton(5);
      } else if (GameplayOverlay* overlay = host->IsGameplayActive() ? host->GetOverlay() : nullptr;
                 overlay != nullptr && overlay->IsWheelOpen()) {
        // The keyboard's cancel, as B is the pad's: the wheel closes (the
        // pause menu never opens over it).
        overlay->SetWheelOpen(false, true);
      } else if (host->IsGameplayActive()) {
        host->SendBack(0);
      }
      return false;
    case SDLK_SPACE:
      // A message box is answered with Space as with Return.
      if (host->HasMenuTask("Message Box")) {
        input->SetButton(4);
      } else if (host->IsGameplayActive() && !host->IsMainMenuOpen()) {
        host->SendBack(0);
      }
      return false;
    case SDLK_PAGEUP:
      if (IsMenuOpen(host)) input->SetButton(14);
      return true;
    case SDLK_PAGEDOWN:
      if (IsMenuOpen(host)) input->SetButton(15);
      return true;
    case SDLK_UP:
      input->SetButton(0);
      return true;
    case SDLK_RIGHT:
      input->SetButton(1);
      return true;
    case SDLK_DOWN:
      input->SetButton(2);
      return true;
    case SDLK_LEFT:
      input->SetButton(3);
      return true;
    default:
      return true;
  }
}

// The keys the earlier game takes.
void OnEarlierGameKey(SDL_Keycode key, GameInputController* input) {
  const bool letter = key >= 'a' && key <= 'z' && key != 'h' && key != 'm' && key != 'p';
  if (key == SDLK_TAB || key == '+' || key == '-' || key == '.' || letter) {
    input->OnClassicKey(static_cast<int32_t>(key), true);
  } else if (key >= SDLK_F1 && key <= SDLK_F4) {
    input->OnClassicKey(kClassicF1 + static_cast<int32_t>(key - SDLK_F1), true);
  }
}

// The keys of the game.
void OnGameKey(const SDL_KeyboardEvent& event, GameInputController* input, InputControllerHost* host) {
  const SDL_Keycode key = event.keysym.sym;
  switch (key) {
    case SDLK_TAB:
    case '+':
    case '-':
    case '.':
    case '0':
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9':
    case '=':
    case 'c':
    case 'g':
    case 'l':
    case 'o':
    case 'p':
    case 's':
    case 't':
    case 'u':
    case 'w':
    case 'y':
      input->OnClassicKey(static_cast<int32_t>(key), true);
      return;
    case '1':
    case '2':
    case '3': {
      // While dialogue choices show, a digit beyond them is not a character key.
      const int32_t choices = host->GetClassicFacts().dialogChoiceCount;
      if (choices > 0 && choices < key - '0') return;
      input->OnClassicKey(static_cast<int32_t>(key), true);
      return;
    }
    case 'a':
      if (event.repeat == 0) input->PressCommentaryKey();
      return;
    case 'i':
      if (event.repeat == 0 && !host->IsPausingMenuOpen()) {
        if (GameplayOverlay* overlay = host->GetOverlay()) overlay->SetInventoryOpen(!overlay->IsInventoryOpen(), true);
      }
      return;
    case SDLK_F1:
      input->ToggleArtMode();
      return;
    case SDLK_PAGEUP:
      input->RequestArtMode(false);
      return;
    case SDLK_PAGEDOWN:
      input->RequestArtMode(true);
      return;
    default:
      return;
  }
}

}  // namespace

bool IsModifierKey(int32_t key) {
  switch (key) {
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
    case SDLK_LCTRL:
    case SDLK_RCTRL:
    case SDLK_LALT:
    case SDLK_RALT:
    case SDLK_LGUI:
    case SDLK_RGUI:
      return true;
    default:
      return false;
  }
}

// --- The target ---

// Each program run starts without a gap: one started by an earlier run would
// hold on a clock that may have started again (each window test has its own)
// and drop every key-down until that clock caught up.
void HostSetInputController(GameInputController* controller) {
  g_controller = controller;
  g_keyGap.Clear();
}

GameInputController* HostGetInputController() { return g_controller; }

// --- Dispatch ---

bool HostDispatchInputEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      HostOnKey(event.key);
      return true;
    case SDL_CONTROLLERDEVICEADDED:
      if (g_controller != nullptr) g_controller->OnPadAdded(event.cdevice.which);
      return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (g_controller != nullptr) g_controller->OnPadRemoved(event.cdevice.which);
      return true;
    default:
      return false;
  }
}

// --- Keys ---

void HostOnKey(const SDL_KeyboardEvent& event) {
  GameInputController* input = g_controller;
  if (input == nullptr) return;
  InputControllerHost* host = input->GetHost();
  if (event.type == SDL_KEYUP) {
    input->OnClassicKey(static_cast<int32_t>(event.keysym.sym), false);
    return;
  }
  // A modifier alone is held for the key that follows; no table takes it.
  if (IsModifierKey(event.keysym.sym)) return;
  if (!g_keyGap.IsExpired()) return;
  g_keyGap.Start(kKeyGapMs);
  if (!OnMenuKey(event, input, host)) return;
  if (host->IsZindleGameActive()) {
    OnEarlierGameKey(event.keysym.sym, input);
  } else {
    OnGameKey(event, input, host);
  }
}
