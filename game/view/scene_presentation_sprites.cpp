/*
 * Passes the shell's bundle and image lookups on to the root index and to loaded bundles, and
 * tells a failed load from one still running.
 */
#include "game/view/scene_presentation_sprites.h"

#include "runtime/critical_section.h"
#include "runtime/resource_manager.h"
#include "scene/bundle.h"
#include "scene/index.h"

qon::ResourceHandle ScenePresentationSprites::FindBundle(const char* name) { return Index::Find(name, true); }

bool ScenePresentationSprites::HasBundleFailed(const qon::ResourceHandle& bundle) {
  qon::ResourceManager* manager = bundle.GetManager();
  if (bundle.IsNull() || manager == nullptr) return false;
  // A load in flight keeps its context on the entry until it ends.
  qon::ScopedLock hold(manager->GetLock());
  // Nothing loaded and no context left means the load has ended empty. An entry whose load was
  // never queued would look the same.
  return bundle.Get() == nullptr && bundle.GetEntry()->context == nullptr;
}

qon::ResourceHandle ScenePresentationSprites::FindImage(const qon::ResourceHandle& bundle, const char* name) {
  const Bundle* loaded = GetReadyBundle(bundle);
  return loaded != nullptr ? loaded->Find(name) : qon::ResourceHandle();
}
