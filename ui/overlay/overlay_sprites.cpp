/*
 * Resolves sprite names to resource handles and handles to images that can be drawn. A name is
 * looked up once, in a bundle that has to be ready at that moment; nothing here tries again later.
 * The icon records are shared by the whole process and are added on demand by key.
 */
#include "ui/overlay/overlay_sprites.h"

#include "scene/bundle.h"
#include "twodee/twodee_resources.h"

namespace UI {

qon::ResourceHandle FindSprite(const qon::ResourceHandle& bundle, const char* name) {
  const Bundle* loaded = GetReadyBundle(bundle);
  return loaded != nullptr && name != nullptr ? loaded->Find(name) : qon::ResourceHandle();
}

const TwoDee::Image* ReadyImage(const qon::ResourceHandle& sprite) {
  return sprite.IsNull() ? nullptr : TwoDee::GetReadyImage(sprite);
}

void SpritePair::Load(const qon::ResourceHandle& bundle, const char* highName, const char* lowName) {
  // A non-null name that the bundle lacks overwrites the handle with an empty one; only a null
  // name keeps the old sprite.
  if (highName != nullptr) high = FindSprite(bundle, highName);
  if (lowName != nullptr) low = FindSprite(bundle, lowName);
}

namespace {

// Unlike SpritePair::Load, a failed lookup keeps the old handle, so a partial bundle can't wipe
// sprites that were set before.
void SetIfFound(qon::ResourceHandle& target, const qon::ResourceHandle& bundle, const char* name) {
  if (name == nullptr) return;
  qon::ResourceHandle found = FindSprite(bundle, name);
  if (!found.IsNull()) target = found;
}

}  // namespace

void CursorSpriteSet::SetPrimary(const qon::ResourceHandle& bundle, const char* name, const char* lowName) {
  SetIfFound(primary.high, bundle, name);
  SetIfFound(primary.low, bundle, lowName);
}

void CursorSpriteSet::SetSecondary(const qon::ResourceHandle& bundle, const char* name, const char* lowName) {
  SetIfFound(secondary.high, bundle, name);
  SetIfFound(secondary.low, bundle, lowName);
}

InventoryIconMap& GetInventoryIconMap() {
  static InventoryIconMap* map = new InventoryIconMap;  // lives as long as the process
  return *map;
}

SpriteSet4& FindOrAddIcons(int32_t key) {
  InventoryIconMap& map = GetInventoryIconMap();
  if (SpriteSet4* found = map.FindValue(key)) return *found;
  const auto result = map.Insert(key, SpriteSet4());
  return map.ValueAt(result.position);
}

}  // namespace UI
