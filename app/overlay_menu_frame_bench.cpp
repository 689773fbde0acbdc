// The in-game overlay and a front-end menu against the sprite batch, in the
// program playing the demo (the program's own wiring and data, a real window):
//   - one overlay frame in the hall with nine verbs, ten inventory items and
//     the verb wheel open (its update, interaction and drawing), against the
//     sprite buffer adding the same sprites and drawing them (aim: at most 2x);
//   - one frame of the settings menu opened from the pause menu (its update
//     and render, the context's buffer drawn), against the same sprites added
//     and drawn (aim: at most 2x).
// Both sides draw through the default sprite effect and finish; CPU time of
// the calling thread, so the rasteriser's threads count on neither side. The
// ratios are printed at the end. Needs a display; without one all skip.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <bit>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/hall_program_for_benchmarks.h"
#include "bench/cpu_time_reporter.h"
#include "classic/host/classic_frame_snapshot.h"
#include "render/render_device.h"
#include "runtime/hash_name.h"
#include "twodee/sprite_buffer.h"
#include "twodee/sprite_record.h"
#include "twodee/ui/context.h"
#include "ui/menus/main_menu_task.h"
#include "ui/menus/options_menu_task.h"
#include "ui/menus/settings_menu_task.h"
#include "ui/overlay/vrask_overlay.h"

namespace {

constexpr uint32_t kFrameMs = 16;
constexpr int kItems = 10;
constexpr int32_t kWheelObject = 250;  // an object of no verb table row: its classic verb block decides
// Item keys the demo's "Inventory" bundle has icons for, and some it has not.
constexpr uint16_t kItemKeys[kItems] = {700, 746, 691, 692, 693, 700, 746, 691, 692, 693};

// The program in the hall in a 1280 x 720 window; null (with the reason) when
// it could not get there.
HallProgram* Program(std::string* error) {
  HallProgram* program = HallProgram::Get(error);
  static const bool sized = program != nullptr && program->Resize(1280, 720);
  if (program != nullptr && !sized) {
    *error = "the window could not take 1280 x 720";
    return nullptr;
  }
  return program;
}

// --- Replaying a frame's sprites ---

std::vector<TwoDee::SpriteRecord> Records(const TwoDee::SpriteBuffer& buffer) {
  std::vector<TwoDee::SpriteRecord> records;
  for (uint32_t i = 0; i < buffer.GetCount(); ++i) records.push_back(buffer.GetRecord(i));
  return records;
}

// The same quads added one by one into a buffer of the same kind, drawn with
// the default sprite effect and finished.
void DrawAsBatch(benchmark::State& state, const std::vector<TwoDee::SpriteRecord>& records,
                 const TwoDee::SpriteBuffer& like) {
  TwoDee::SpriteBuffer buffer(like.GetCapacity(), like.GetSortMode(), false, true);
  for (auto _ : state) {
    for (const TwoDee::SpriteRecord& r : records) {
      buffer.AddSpriteColors(r.corners[0].x, r.corners[0].y, r.corners[2].x, r.corners[2].y, r.depth, r.u0, r.v0,
                             r.u1, r.v1, r.colours[0], r.colours[1], r.colours[2], r.colours[3], r.texture);
    }
    buffer.Flush(qon::ResourceHandle());
    Renderer::Finish();
  }
  state.counters["sprites"] = static_cast<double>(records.size());
}

// --- The overlay ---

void OverlayFrame(UI::VraskOverlay* overlay) {
  overlay->Update(kFrameMs);
  overlay->UpdateInteraction(kFrameMs);
}

// The latest snapshot with ten items in the current character's inventory
// and, under the cursor, an object whose verb block holds all nine of the
// wheel's verbs; the inventory panel open and the wheel opened on the object
// as a player asks for it, its opening animation run out.
UI::VraskOverlay* OverlayWithWheelOpen(HallProgram& program) {
  auto* overlay = dynamic_cast<UI::VraskOverlay*>(program.Game().GetTaskRootRef().GetOverlay());
  if (overlay == nullptr) return nullptr;
  vrask::ClassicFrameSnapshot& snapshot = vrask::ClassicFrameSnapshot::Latest();
  for (int k = 0; k < UI::VraskOverlay::kWheelSlots; ++k) {
    snapshot.verbs[k].id = static_cast<uint32_t>(UI::VraskOverlay::SlotVerb(k));
    snapshot.verbs[k].slot = static_cast<uint32_t>(8 + UI::VraskOverlay::SlotVerb(k));
    snapshot.objectVerbs[k] = static_cast<uint32_t>(UI::VraskOverlay::SlotVerb(k));
  }
  snapshot.verbCount = UI::VraskOverlay::kWheelSlots;
  snapshot.objectVerbCount = UI::VraskOverlay::kWheelSlots;
  snapshot.objectUnderMouse = kWheelObject;
  snapshot.sentence.objectA = 0;
  for (int i = 0; i < kItems; ++i) {
    vrask::ClassicInventoryEntry& entry = snapshot.inventory[1 + i];
    entry.present = 1;
    entry.object = static_cast<uint16_t>(100 + i);
    entry.defaultVerb = kItemKeys[i];
  }
  snapshot.flags[vrask::kFlagUserInput] = 1;
  // The wheel opens only once the ego stands.
  if (const vrask::ClassicActorEntry* ego = snapshot.FindEgoActor()) {
    const_cast<vrask::ClassicActorEntry*>(ego)->animationBit1 = 0;
  }
  overlay->OnClassicTick();  // the overlay takes the engine's word that the player may act
  overlay->SetCursor(640.0f, 200.0f);  // over the room, above the panel
  overlay->SetInventoryOpen(true, false);
  for (int i = 0; i < 10; ++i) OverlayFrame(overlay);
  // The wheel's request goes straight to the wheel: a frame's interaction
  // takes its requests from the input controller.
  overlay->PostRequest(UI::VraskOverlay::kRequestOpenWheel);
  overlay->UpdateVerbWheel(0.0f);
  overlay->ReplaceRequests(0);
  for (int i = 0; i < 40; ++i) OverlayFrame(overlay);  // the wheel's opening animation runs out
  return overlay->IsWheelOpen() && std::popcount(overlay->GetWheelSlotMask()) == UI::VraskOverlay::kWheelSlots
             ? overlay
             : nullptr;
}

void BM_OverlayFrame(benchmark::State& state) {
  std::string error;
  HallProgram* program = Program(&error);
  UI::VraskOverlay* overlay = program != nullptr ? OverlayWithWheelOpen(*program) : nullptr;
  if (overlay == nullptr) {
    state.SkipWithError(program == nullptr ? error.c_str() : "no overlay with the wheel open on nine verbs");
    return;
  }
  for (auto _ : state) {
    OverlayFrame(overlay);
    overlay->Draw();
    Renderer::Finish();
  }
  OverlayFrame(overlay);
  overlay->AddFrameSprites();
  state.counters["sprites"] = overlay->GetSpriteBuffer()->GetCount();
  state.counters["wheel_verbs"] = overlay->IsWheelOpen() ? std::popcount(overlay->GetWheelSlotMask()) : 0;
  state.counters["items"] = static_cast<double>(overlay->GetInventoryEntries().Count());
  overlay->GetSpriteBuffer()->Clear();
}
BENCHMARK(BM_OverlayFrame)->Unit(benchmark::kMicrosecond);

void BM_OverlayFrameSpritesAsBatch(benchmark::State& state) {
  std::string error;
  HallProgram* program = Program(&error);
  UI::VraskOverlay* overlay = program != nullptr ? OverlayWithWheelOpen(*program) : nullptr;
  if (overlay == nullptr) {
    state.SkipWithError(program == nullptr ? error.c_str() : "no overlay with the wheel open on nine verbs");
    return;
  }
  OverlayFrame(overlay);
  overlay->AddFrameSprites();
  const std::vector<TwoDee::SpriteRecord> records = Records(*overlay->GetSpriteBuffer());
  overlay->GetSpriteBuffer()->Clear();
  DrawAsBatch(state, records, *overlay->GetSpriteBuffer());
}
BENCHMARK(BM_OverlayFrameSpritesAsBatch)->Unit(benchmark::kMicrosecond);

// --- The settings menu ---

// The pause menu, then its options, then their settings, each faded in; null
// when a step does not come.
UI::SettingsMenuTask* SettingsMenu(HallProgram& program) {
  TaskStack* menus = program.Game().GetTaskRootRef().GetMenuStack();
  const auto top = [menus](const char* name) -> UI::MenuTask* {
    auto* menu = dynamic_cast<UI::MenuTask*>(menus->GetTop());
    return menu != nullptr && menu->GetName().GetHash() == qon::HashName(name) && menu->IsInputEnabled() ? menu
                                                                                                          : nullptr;
  };
  if (UI::MenuTask* open = top("Settings Menu")) return static_cast<UI::SettingsMenuTask*>(open);
  // Back closes an open wheel or panel before it pauses the game.
  if (GameplayOverlay* overlay = program.Game().GetTaskRootRef().GetOverlay()) overlay->CloseWheelAndInventory(false);
  for (int i = 0; i < 10; ++i) program.Frame(1.0 / 30.0);
  HallProgram::PushKey(SDLK_ESCAPE);
  const auto until = [&](const char* name) {
    for (int i = 0; i < 300 && top(name) == nullptr; ++i) program.Frame(1.0 / 30.0);
    return top(name);
  };
  auto* pause = dynamic_cast<UI::MainMenuTask*>(until("Main Menu"));
  if (pause == nullptr) return nullptr;
  pause->OnAction(UI::MainMenuTask::kOptions);
  auto* options = dynamic_cast<UI::OptionsMenuTask*>(until("Options Menu"));
  if (options == nullptr) return nullptr;
  options->RunAction(UI::OptionsMenuTask::kSettings);
  return static_cast<UI::SettingsMenuTask*>(until("Settings Menu"));
}

void MenuFrame(UI::SettingsMenuTask* menu) {
  menu->Update(kFrameMs);
  menu->Render(kFrameMs);
}

void BM_SettingsMenuFrame(benchmark::State& state) {
  std::string error;
  HallProgram* program = Program(&error);
  UI::SettingsMenuTask* menu = program != nullptr ? SettingsMenu(*program) : nullptr;
  if (menu == nullptr) {
    state.SkipWithError(program == nullptr ? error.c_str() : "the settings menu did not open");
    return;
  }
  TwoDee::SpriteBuffer* buffer = menu->GetContext()->GetSpriteBuffer();
  buffer->Clear();
  for (auto _ : state) {
    MenuFrame(menu);
    buffer->Flush(qon::ResourceHandle());
    buffer->Clear();
    Renderer::Finish();
  }
  MenuFrame(menu);
  state.counters["sprites"] = buffer->GetCount();
  buffer->Clear();
}
BENCHMARK(BM_SettingsMenuFrame)->Unit(benchmark::kMicrosecond);

void BM_SettingsMenuSpritesAsBatch(benchmark::State& state) {
  std::string error;
  HallProgram* program = Program(&error);
  UI::SettingsMenuTask* menu = program != nullptr ? SettingsMenu(*program) : nullptr;
  if (menu == nullptr) {
    state.SkipWithError(program == nullptr ? error.c_str() : "the settings menu did not open");
    return;
  }
  TwoDee::SpriteBuffer* buffer = menu->GetContext()->GetSpriteBuffer();
  buffer->Clear();
  MenuFrame(menu);
  const std::vector<TwoDee::SpriteRecord> records = Records(*buffer);
  buffer->Clear();
  DrawAsBatch(state, records, *buffer);
}
BENCHMARK(BM_SettingsMenuSpritesAsBatch)->Unit(benchmark::kMicrosecond);

void PrintRatio(const CpuTimeReporter& reporter, const char* what, const char* frame, const char* batch) {
  double ratio = 0.0;
  if (reporter.Ratio(frame, batch, &ratio)) std::printf("%s / the same sprites as a batch: %.2f (aim <= 2)\n", what, ratio);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // The program's settings and saves go to a per-user folder of the run's own.
  char userRoot[] = "/tmp/zem_overlay_menu_bench_XXXXXX";
  if (mkdtemp(userRoot) == nullptr) {
    std::perror("overlay_menu_frame_bench: no per-user folder");
    return 1;
  }
  setenv("XDG_DATA_HOME", userRoot, 1);
  CpuTimeReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  HallProgram::End();
  PrintRatio(reporter, "an overlay frame (nine verbs, ten items, the wheel open)", "BM_OverlayFrame",
             "BM_OverlayFrameSpritesAsBatch");
  PrintRatio(reporter, "a settings menu frame", "BM_SettingsMenuFrame", "BM_SettingsMenuSpritesAsBatch");
  benchmark::Shutdown();
  std::filesystem::remove_all(userRoot);
  return 0;
}
