/*
 * Loads the shared font directory through the Game's resource manager, records why a load failed,
 * and looks up fonts by face and size.
 */
#include "game/shell/scene_font_directory.h"

#include "game/shell/game.h"
#include "runtime/io/file_system.h"
#include "runtime/io/path.h"
#include "scene/font_directory.h"

bool SceneFontDirectoryService::Load() {
  failedFile_ = failure_ = "";
  Game* game = Game::Get();
  if (game == nullptr) return false;
  if (LoadFontDirectory(game->GetResourceManager())) return true;
  failedFile_ = FontDirectory::kFileName;
  // Checked only after the load failed, to tell an unreadable file from an absent one.
  failure_ = qon::FileSystem::Instance().Exists(qon::Path(FontDirectory::kFileName))
                 ? "the font directory cannot be read: texts would be drawn without fonts"
                 : "the file is missing";
  return false;
}

void SceneFontDirectoryService::Release() { ReleaseFontDirectory(); }

qon::ResourceHandle SceneFontDirectoryService::FindBestFont(int32_t face, int32_t size) {
  FontDirectory* directory = GetFontDirectory();
  // The face is narrowed to a byte below: 256 would otherwise become face 0.
  if (directory == nullptr || face < 0 || face > 255) return {};
  directory->UpdateScale();
  return directory->FindBestFont(static_cast<uint8_t>(face), size, 0, false);
}
