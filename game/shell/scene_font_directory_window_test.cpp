// The program's font directory and presentation types in the whole shell, in
// the demo's data folder: the Game's font table is filled from
// "fonts/fonts.dir", and the root indexes go before the resource manager.
#include <gtest/gtest.h>

#include <memory>

#include "game/shell/game_test_support.h"
#include "game/shell/scene_font_directory.h"
#include "runtime/string.h"
#include "scene/font_directory.h"
#include "scene/presentation_index.h"
#include "scene/presentation_resources.h"

namespace {

class SceneFontsWindow : public GameWindowTest {};

void RegisterTypesAndIndexes(qon::ResourceManager* manager) {
  RegisterPresentationResourceTypes(manager, nullptr);
  CreateRootIndexList(manager, {qon::String(kRootIndexName)});
}

TEST_F(SceneFontsWindow, TheFontTableComesFromTheDirectoryAndTheIndexesGoBeforeTheManager) {
  ShellSubsystems subsystems;
  subsystems.fonts = std::make_unique<SceneFontDirectoryService>();
  subsystems.registerResourceTypes = &RegisterTypesAndIndexes;
  subsystems.releaseResources = &DestroyRootIndexList;
  ASSERT_TRUE(Start(std::move(subsystems)));
  ASSERT_NE(GetRootIndexList(), nullptr);
  ASSERT_TRUE(RunUntil([&] { return game_->GetTextFont(7) != nullptr; }, 3000)) << "no font from the directory";
  ASSERT_NE(GetFontDirectory(), nullptr);
  EXPECT_EQ(GetFontDirectory()->GetEntries().size(), 42u);  // the demo's seven faces at six sizes
  for (int32_t entry = 0; entry < 8; ++entry) EXPECT_NE(game_->GetTextFont(entry), nullptr) << entry;

  ASSERT_TRUE(game_->Shutdown());
  initialised_ = false;
  EXPECT_EQ(GetRootIndexList(), nullptr);
  EXPECT_EQ(GetFontDirectory(), nullptr);
}

}  // namespace
