#pragma once
// Test data and a fixture for the message printer's and the dialogs' tests:
// a classic source with the demo game's charsets (1 and 5 plain, 2 with a
// shadow; glyphs from demo/demo.glyphs, one blank column right of each), a
// figure costume and room pictures, built with assembled scripts and run as
// the engine job. The demo face's advances: 'H' 6, 'e' 5, 'l' 3, 'o' 5,
// 'i' 2, ' ' 4, 'a' 5, 'M' 6; the shadow face one more each. Line height 9.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "classic/engine/main_loop.h"
#include "classic/engine/resource_memory.h"
#include "classic/engine/script_state.h"
#include "classic/engine/vrask_state.h"
#include "classic/graphics/virtual_screens.h"
#include "classic/host/classic_command_ring.h"
#include "classic/host/classic_host_services.h"
#include "classic/host/classic_message_ring.h"
#include "classic/host/headless_host.h"
#include "classic/host/host_hooks.h"
#include "classic/host/text_hooks.h"
#include "classic/host/vrask_job_driver.h"
#include "tools/classic_asm/engine_test_data.h"

namespace vrask::text_test {

inline std::string TextTestSource(const std::string& extra = "") {
  return std::string(R"(maxs variables=200 bit-variables=256 room-objects=20 arrays=30 verbs=30 flobjects=4 inventory=20
maxs rooms=10 scripts=120 sounds=4 charsets=6 costumes=4 objects=100
room 1 name=first disk=1 width=320 height=144
room 2 name=second disk=1 width=640 height=144
room-image 1 fill=3
room-image 2 fill=4
charset 1 room=1 glyphs=demo.glyphs font=plain
charset 2 room=1 glyphs=demo.glyphs font=shadow
charset 5 room=1 glyphs=demo.glyphs font=plain
costume 1 room=1 figure=8x24 colour=1
text "Hello" fr="Bonjour"
)") + extra;
}

inline classic_builder::ClassicData BuildTextData(const std::string& scripts, const std::string& extra = "") {
  return classic_asm::BuildScriptData(scripts, TextTestSource(extra), ZEM_DEMO_DIR);
}

// Assembly that fills row 0 of the interface colour array (variable 110):
// element i gets colour 100 + i, so every colour of a box names its element.
inline std::string FillInterfaceColours() {
  std::string code;
  for (int i = 0; i < 45; ++i) code += "  push " + std::to_string(i) + "\n  push " + std::to_string(100 + i) + "\n  awrite v110\n";
  return code;
}

struct ReceivedTalk {
  TalkTextRequest request;
  uint32_t pass;
};

// What the engine handed to the presentation and to its log.
struct Received {
  std::vector<ReceivedTalk> talks;
  std::vector<PositionedTextRequest> positioned;
  int clears = 0;
  uint32_t lastClearPass = 0;
  std::vector<std::string> logs;  // "prefix|text"
};

inline Received& received() {
  static Received r;
  return r;
}

inline std::string TextOf(const uint8_t* text, uint32_t length) {
  return std::string(reinterpret_cast<const char*>(text), length);
}

class EngineTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetWholeEngine();
    received() = Received{};
    SetClassicHostServices({&shell_, nullptr, &audio_});
    TextHookReceiver receiver;
    receiver.addTalkText = [](const TalkTextRequest& r) { received().talks.push_back({r, scriptState().passCount}); };
    receiver.addPositionedText = [](const PositionedTextRequest& r) { received().positioned.push_back(r); };
    receiver.clearTalkTexts = [] {
      ++received().clears;
      received().lastClearPass = scriptState().passCount;
    };
    setTextHookReceiver(receiver);
  }
  void TearDown() override {
    driver_.reset();
    ClassicMessageRing::DestroyAll();
    ClassicCommandRing::Destroy();
    setTextHookReceiver({});
    SetClassicHostServices({});
    resetWholeEngine();
  }
  // Fresh engine and receivers for the next case of a table.
  void Restart() {
    TearDown();
    SetUp();
  }
  void Start(const std::string& scripts, const std::string& extra = "") {
    folder_.Write(BuildTextData(scripts, extra));
    driver_ = std::make_unique<VraskJobDriver>();
    ASSERT_TRUE(driver_->Start(512));
    CaptureLogs();
  }
  static void CaptureLogs() {
    vraskState().host.logLine = [](const char* prefix, const char* text) {
      received().logs.push_back(std::string(prefix) + "|" + text);
    };
  }
  // Past the room entry and its reveal, which drop the keys given meanwhile.
  void Settle() { RunUntil([] { return scriptState().passCount >= 3; }); }
  void Frames(int n) {
    for (int i = 0; i < n && !driver_->Finished(); ++i) driver_->Frame(4);
  }
  // Runs frames until done() holds (at most limit); false when it never did.
  template <typename Done>
  bool RunUntil(Done done, int limit = 400) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      if (driver_->Finished()) return false;
      driver_->Frame(4);
    }
    return done();
  }
  // A key for the engine's next poll, then one frame for it.
  void Key(int code) {
    hostPostKey(code);
    driver_->Frame(4);
  }
  void Click(int x, int y, int buttons = 1) {
    hostSetMousePos(x, y);
    vraskState().host.latchedButtons |= buttons;
    driver_->Frame(4);
  }
  bool LogHas(const std::string& line) const {
    for (const std::string& l : received().logs) {
      if (l == line) return true;
    }
    return false;
  }
  // A pixel of the visible screen at screen coordinates, from whichever
  // virtual screen holds the row.
  static int Pixel(int x, int y) {
    const VirtualScreenState& v = virtualScreens();
    static const int kBuffers[kVirtScreenCount] = {kMainBuffer, kTextBuffer, kVerbBuffer, kOverlayBuffer};
    for (int s = 0; s < kVirtScreenCount; ++s) {
      const VirtScreen& vs = v.screens[s];
      if (vs.height == 0 || y < vs.topline || y >= vs.topline + vs.height) continue;
      const uint8_t* pixels = getGlob(kResBuffer, kBuffers[s]);
      return pixels[(y - vs.topline) * 320 + vs.xstart + x];
    }
    return -1;
  }
  // Pixels of one colour in a rectangle of the screen (right and bottom exclusive).
  static int Count(int colour, int left = 0, int top = 16, int right = 320, int bottom = 144) {
    int count = 0;
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < right; ++x) count += Pixel(x, y) == colour;
    }
    return count;
  }

  HeadlessClassicShell shell_;
  HeadlessClassicAudio audio_;
  classic_builder::ScopedDataFolder folder_;
  std::unique_ptr<VraskJobDriver> driver_;
};

}  // namespace vrask::text_test
