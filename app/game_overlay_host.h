#pragma once
// The in-game overlay's host over the running Game (Game::Get()): the
// options, the frame's interface scale and rectangles, texts and interface
// sounds, the verb table and fonts the Game holds, the program switches.
// Without a Game every answer is the quiet one. One instance for the
// program's life (ProgramWiring holds it); main thread only.

#include <vector>

#include "ui/overlay/overlay_host.h"

class GameOverlayHost : public UI::OverlayHost {
 public:
  ~GameOverlayHost() override;

  bool IsVerbBarChosen(bool classicArt) override;
  float GetUiScale() override;
  UI::OverlayRect GetViewRect() override;
  UI::OverlayRect GetDisplayRect() override;
  bool IsRoomArtClassicOnly() override;
  float GetClassicPictureWeight() override;
  int32_t GetRemasteredRoom() override;
  bool IsClassicGameOnTop() override;
  void RefreshPointerVisibility() override;
  void* AddDisplayHandler(void (*callback)(void* user), void* user) override;
  void RemoveDisplayHandler(void* token) override;
  bool IsTalkTextShown() override;
  int32_t GetTalkTextBoxes(UI::OverlayRect* boxes, int32_t most) override;
  const char* Lookup(const char* key) override;
  int32_t GetLanguage() override;
  const char* FindSpeechLine(const char* english, int32_t* index) override;
  bool IsSpeechLine(int32_t index, const char* english) override;
  void PlaySfx(const char* name) override;
  void StopSpeechIfPlaying() override;
  qon::ResourceHandle GetTable(const char* name) override;
  qon::ResourceHandle GetUiFont(int32_t index) override;
  bool IsRecordingMode() override;
  bool IsAccessibilityMode() override;

 private:
  struct DisplayHook;
  std::vector<DisplayHook*> hooks_;
};
