#include "game/shell/game_classic_services.h"

#include "classic/host/classic_host_services.h"
#include "classic/host/headless_host.h"
#include "game/saves/user_files.h"
#include "game/shell/game.h"
#include "game/shell/multimedia_timer.h"
#include "game/text/localization_text.h"
#include "runtime/critical_section.h"
#include "runtime/string.h"
#include "scene/special_subtitles_handler.h"

namespace {

class ShellLocalization : public IClassicLocalization {
 public:
  explicit ShellLocalization(Game* game) : game_(game) {}
  bool IsLoaded() override { return game_->Subsystems().localization->IsLoaded(); }
  int GetLanguageIndex() override { return game_->Subsystems().saves->GetTextLanguage(); }
  const char* Lookup(const char* key, uint8_t* found) override {
    const char* text = key != nullptr && key[0] != 0 ? game_->Subsystems().localization->Lookup(key) : key;
    if (found != nullptr) *found = text != key ? 1 : 0;
    return text;
  }
  const LocalizedSpokenLine* LookupLine(uint32_t key, uint16_t part) override {
    line_.text = game_->Subsystems().localization->FindSpokenLine(key, static_cast<int16_t>(part));
    return line_.text != nullptr ? &line_ : nullptr;
  }

 private:
  Game* game_;
  LocalizedSpokenLine line_;
};

class ShellClassicServices : public IClassicShellServices {
 public:
  explicit ShellClassicServices(Game* game) : game_(game), localization_(game) {}
  const char* FormatSaveSlotName(int slot) override { return ::FormatSaveSlotName(slot); }
  uint8_t GetSubtitles() override { return game_->GetOptions().GetSubtitles(); }
  // The engine publishes its picture at every wait while the verb bar shows it
  // under the remastered room, or while the remastered room is that picture.
  uint8_t GetInterfaceFlagA() override {
    return game_->GetOptions().GetInterfaceFlagA() != 0 || game_->SceneShowsClassicPicture() ? 1 : 0;
  }
  uint8_t ClassicPictureShown() override { return game_->IsClassicShown() ? 1 : 0; }
  float ArtFadeCurrent() override { return game_->GetCurrentArtBlend(); }
  float ArtFadeTarget() override { return game_->GetBlendTarget(); }
  IClassicLocalization* GetLocalization() override { return &localization_; }
  void CapitalizeFirstLetter(qon::String& text) override { ::CapitalizeFirstLetter(text); }
  void ClearClassicObjectMap() override { game_->ClearClassicObjectMap(); }
  void OpenZindleMenuFromGame() override { game_->GetTaskRootRef().OpenZindleMenu(0); }
  void* StartMultimediaTimer(int period, void (*callback)()) override {
    return ::StartMultimediaTimer(period, callback);
  }
  void StopMultimediaTimer(void* handle) override { ::StopMultimediaTimer(handle); }

 private:
  Game* game_;
  ShellLocalization localization_;
};

// The speech wait holds while the room's special subtitle shows.
class SpecialSubtitlesPresentation : public IClassicPresentationServices {
 public:
  bool SpecialSubtitlesTime(float* seconds) override {
    const SpecialSubtitlesHandler* handler = SpecialSubtitlesHandler::GetCurrent();
    if (handler == nullptr) return false;
    if (seconds != nullptr) *seconds = handler->GetRemaining();
    return true;
  }
};

struct InstalledServices {
  Game* game = nullptr;
  ShellClassicServices* shell = nullptr;
  SpecialSubtitlesPresentation presentation;
  SilentClassicAudio audio;
};

InstalledServices& Installed() {
  // Lives to the process end: the engine may outlive a Game.
  static InstalledServices* installed = new InstalledServices;
  return *installed;
}

}  // namespace

void InstallClassicHostServices(Game* game) {
  InstalledServices& installed = Installed();
  delete installed.shell;
  installed.shell = new ShellClassicServices(game);
  installed.game = game;
  ClassicHostServices services;
  services.shell = installed.shell;
  services.presentation = &installed.presentation;
  IClassicAudioServices* audio = game->Subsystems().classicAudio;
  services.audio = audio != nullptr ? audio : &installed.audio;
  SetClassicHostServices(services);
}

void RemoveClassicHostServices(Game* game) {
  InstalledServices& installed = Installed();
  if (installed.game != game) return;
  SetClassicHostServices(ClassicHostServices());
  delete installed.shell;
  installed.shell = nullptr;
  installed.game = nullptr;
}
