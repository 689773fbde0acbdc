#include "game/shell/least_shell_services.h"

#include <cstdio>

#include "game/services/shell_audio.h"
#include "runtime/resource_manager.h"
#include "runtime/string.h"
#include "twodee/twodee_resources.h"

void FreeRoomFacts(void* room) { delete static_cast<RoomFacts*>(room); }

void LeastRoomAssetCache::SetCurrentRoom(int32_t room) {
  if (room == room_ && current_.IsReady()) return;
  // Kept even when no manager is set: HasFailed then reports a room of 0 or more as failed.
  room_ = room;
  current_.Reset();
  if (manager_ == nullptr || room < 0) return;
  char name[32];
  std::snprintf(name, sizeof(name), "dynamic:room-%d", room);
  qon::String key(name);
  current_ = manager_->GetByClass("Room", key);
  // An entry that already holds an object keeps it, so coming back to a room makes no second one.
  if (current_.GetEntry() != nullptr && current_.Get() == nullptr) {
    // Stored as the base pointer because FreeRoomFacts casts back to exactly that type.
    current_.GetEntry()->object.store(static_cast<RoomFacts*>(new LeastRoom(room, 0)));
  }
}

qon::ResourceHandle LeastFontDirectory::FindBestFont(int32_t, int32_t) {
  // Before the 2D toolkit has its resource manager there is nothing to find.
  if (TwoDee::GetResourceManager() == nullptr) return {};
  return TwoDee::GetFont(kFontName);
}

void FillLeastSubsystems(ShellSubsystems* s) {
  // Members the caller has set stay untouched, so a test can replace a single service.
  if (!s->audio) s->audio = std::make_unique<SilentShellAudio>();
  if (!s->effects) s->effects = std::make_unique<LeastEffectHandlerManager>();
  if (!s->rooms) s->rooms = std::make_unique<LeastRoomAssetCache>();
  if (!s->fonts) s->fonts = std::make_unique<LeastFontDirectory>();
  if (!s->saves) s->saves = std::make_unique<LeastSaveManager>();
  if (!s->localization) s->localization = std::make_unique<LeastLocalization>();
  if (!s->trackers) s->trackers = std::make_unique<LeastTrackers>();
  if (!s->zindle) s->zindle = std::make_unique<LeastZindle>();
  if (!s->input) s->input = std::make_unique<LeastInput>();
  if (!s->platform) s->platform = std::make_unique<LeastPlatformServices>();
  if (!s->sprites) s->sprites = std::make_unique<LeastPresentationSprites>();
}
