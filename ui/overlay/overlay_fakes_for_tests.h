#pragma once
// Test helpers for the overlay: a host whose answers are plain fields and
// whose sounds and calls are recorded, and a fixture that builds an overlay
// over the real input controller (with the input's fake Game) and a classic
// frame snapshot that tests write directly.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "classic/engine/vrask_state.h"
#include "classic/host/classic_command_ring.h"
#include "classic/host/classic_frame_snapshot.h"
#include "game/input/game_input_controller.h"
#include "game/input/input_fakes_for_tests.h"
#include "twodee/ui/context.h"
#include "twodee/ui/navigation.h"
#include "ui/overlay/overlay_host.h"
#include "ui/overlay/vrask_overlay.h"

class FakeOverlayHost : public UI::OverlayHost {
 public:
  bool verbBarClassic = true;
  bool verbBarRemastered = false;
  float uiScale = 1.0f;
  UI::OverlayRect view{100, 50, 1080, 620};
  UI::OverlayRect display{0, 0, 1280, 720};
  bool classicOnly = false;
  float classicPicture = 0.0f;  // the classic picture's weight in the frame
  int32_t remasteredRoom = 1;
  bool classicGameOnTop = true;
  bool talkText = false;
  std::vector<UI::OverlayRect> talkBoxes;  // where talk texts are drawn
  int32_t language = 0;
  bool recording = false;
  bool accessibility = false;
  qon::ResourceHandle table;
  std::vector<std::string> sounds;
  std::vector<std::string> calls;
  std::vector<std::pair<std::string, std::string>> texts;  // key -> text; else the key

  bool IsVerbBarChosen(bool classicArt) override { return classicArt ? verbBarClassic : verbBarRemastered; }
  float GetUiScale() override { return uiScale; }
  UI::OverlayRect GetViewRect() override { return view; }
  UI::OverlayRect GetDisplayRect() override { return display; }
  bool IsRoomArtClassicOnly() override { return classicOnly; }
  float GetClassicPictureWeight() override { return classicPicture; }
  int32_t GetRemasteredRoom() override { return remasteredRoom; }
  bool IsClassicGameOnTop() override { return classicGameOnTop; }
  void RefreshPointerVisibility() override { calls.push_back("pointer visibility"); }
  void* AddDisplayHandler(void (*)(void*), void*) override { return nullptr; }
  void RemoveDisplayHandler(void*) override {}
  bool IsTalkTextShown() override { return talkText; }
  int32_t GetTalkTextBoxes(UI::OverlayRect* boxes, int32_t most) override {
    int32_t count = 0;
    for (; count < most && count < static_cast<int32_t>(talkBoxes.size()); ++count) boxes[count] = talkBoxes[count];
    return count;
  }
  const char* Lookup(const char* key) override {
    for (const auto& [k, text] : texts) {
      if (k == key) return text.c_str();
    }
    return key;
  }
  int32_t GetLanguage() override { return language; }
  const char* FindSpeechLine(const char*, int32_t* index) override {
    if (index != nullptr) *index = -1;
    return nullptr;
  }
  bool IsSpeechLine(int32_t, const char*) override { return false; }
  void PlaySfx(const char* name) override { sounds.push_back(name); }
  void StopSpeechIfPlaying() override { calls.push_back("stop speech"); }
  qon::ResourceHandle GetTable(const char*) override { return table; }
  qon::ResourceHandle GetUiFont(int32_t) override { return {}; }
  bool IsRecordingMode() override { return recording; }
  bool IsAccessibilityMode() override { return accessibility; }
};

// The commands posted to the engine's ring since the last Drain, as "code value".
inline std::vector<std::string> DrainCommands() {
  std::vector<std::string> out;
  vrask::ClassicCommandRing::Ring* ring = vrask::ClassicCommandRing::Instance();
  vrask::ClassicCommand command;
  while (ring != nullptr && ring->Pop(&command)) {
    out.push_back(std::to_string(command.code) + " " + std::to_string(command.value));
  }
  return out;
}

// An overlay started over the input controller, its play area the screen
// 1280 x 720 and the room picture (100, 50, 1080 x 620) showing the classic
// view 320 x 200; a snapshot with one verb per wheel slot (verb 2 + k in
// slot 10 + k) that accepts input.
class OverlayFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    vrask::resetVraskState();
    vrask::ClassicFrameSnapshot::Reset();
    vrask::ClassicCommandRing::Destroy();
    vrask::ClassicCommandRing::Create();
    input_.Init();
    inputHost_.overlay = overlay_;
    inputHost_.screenRect[0] = 100, inputHost_.screenRect[1] = 50;
    inputHost_.screenRect[2] = 1080, inputHost_.screenRect[3] = 620;
    overlay_->SetPlayArea(0, 0, 1280, 720, 100, 50, 1180, 670);
    overlay_->Start();
    Snap().ready = 1;
    Snap().flags[vrask::kFlagUserInput] = 1;
    SetVerbs({2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    overlay_->OnClassicTick();
  }
  void TearDown() override {
    input_.Shutdown();
    overlay_->Stop();
    overlay_->Release();
    vrask::ClassicCommandRing::Destroy();
    vrask::ClassicFrameSnapshot::DestroyAll();
  }

  static vrask::ClassicFrameSnapshot& Snap() { return vrask::ClassicFrameSnapshot::Latest(); }
  // Verb ids, each in slot 8 + id.
  static void SetVerbs(std::initializer_list<int> ids) {
    int i = 0;
    for (int id : ids) {
      Snap().verbs[i].id = static_cast<uint32_t>(id);
      Snap().verbs[i].slot = static_cast<uint32_t>(8 + id);
      ++i;
    }
    Snap().verbCount = i;
  }
  static void AddRoomObject(int object, int entry, int x, int y, int width, int height, const char* name,
                            bool touchable = true) {
    vrask::ClassicRoomObject o;
    o.object = static_cast<int16_t>(object);
    o.entry = static_cast<int16_t>(entry);
    o.selectable = touchable ? 1 : 0;
    o.visible = 1;
    o.x = static_cast<int16_t>(x), o.y = static_cast<int16_t>(y);
    o.width = static_cast<int16_t>(width), o.height = static_cast<int16_t>(height);
    std::strncpy(o.name, name, sizeof(o.name) - 1);
    Snap().roomObjects.PushBack(o);
  }

  // One frame as the shell runs it: the controller's buttons, the overlay's
  // widgets, then its frame logic.
  void Frame(uint32_t ms = 16) {
    clock_.Advance(ms);
    input_.BuildButtons();
    overlay_->Update(ms);
    overlay_->UpdateInteraction(ms);
  }
  qon::Vector2 Cursor() {
    float x = 0, y = 0;
    overlay_->GetCursorPosition(&x, &y);
    return {x, y};
  }

  ScopedTestClock clock_;
  FakeInputHost inputHost_;
  FakeDeviceReads reads_;
  FakeOverlayHost host_;
  GameInputController input_{&inputHost_, &reads_};
  UI::VraskOverlay* overlay_ = new UI::VraskOverlay(&input_, &host_);
};
