#include "game/shell/scene_font_directory.h"

#include <cstdio>

#include "game/shell/game.h"
#include "scene/font_directory.h"

bool SceneFontDirectoryService::Load() {
  Game* game = Game::Get();
  if (game != nullptr && LoadFontDirectory(game->GetResourceManager())) return true;
  std::fprintf(stderr, "%s could not be loaded: texts are drawn without fonts\n", FontDirectory::kFileName);
  return false;
}

void SceneFontDirectoryService::Release() { ReleaseFontDirectory(); }

qon::ResourceHandle SceneFontDirectoryService::FindBestFont(int32_t face, int32_t size) {
  FontDirectory* directory = GetFontDirectory();
  if (directory == nullptr || face < 0 || face > 255) return {};
  directory->UpdateScale();
  return directory->FindBestFont(static_cast<uint8_t>(face), size, 0, false);
}
