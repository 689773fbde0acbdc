#pragma once
// The overlay's sprite records: pairs of a high- and a low-resolution sprite,
// the cursor and compass sets, the four-handle sets of verbs and inventory
// icons, and the process-wide map of inventory icons by classic object
// number. Sprites come from presentation bundles found through the root
// index; a name a bundle lacks leaves its handle empty, and an empty or not
// yet loaded sprite draws nothing.

#include <cstdint>

#include "runtime/resource_handle.h"
#include "runtime/sorted_map.h"

namespace TwoDee {
class Image;
}

namespace UI {

// The sprite of that name in a presentation bundle; empty when the bundle is
// not loaded or lacks it (null names give empty handles too).
qon::ResourceHandle FindSprite(const qon::ResourceHandle& bundle, const char* name);
// The image behind a handle once its texture is ready; null otherwise.
const TwoDee::Image* ReadyImage(const qon::ResourceHandle& sprite);

struct SpritePair {
  qon::ResourceHandle high;
  qon::ResourceHandle low;

  // A null name leaves its handle as it is.
  void Load(const qon::ResourceHandle& bundle, const char* highName, const char* lowName);
  const qon::ResourceHandle& Get(bool lowRes) const { return lowRes ? low : high; }
};

struct CursorSpriteSet {
  float angle = 0.0f;  // radians; the compass pin's direction
  SpritePair primary;
  SpritePair secondary;

  // A name the bundle lacks leaves that handle unchanged.
  void SetPrimary(const qon::ResourceHandle& bundle, const char* name, const char* lowName);
  void SetSecondary(const qon::ResourceHandle& bundle, const char* name, const char* lowName);
};

// A verb or cancel sprite: {high, low, -, -}; an inventory icon: {icon, icon
// low-resolution, cursor, cursor low-resolution}.
struct SpriteSet4 {
  enum : int { kIcon = 0, kIconLowRes = 1, kCursor = 2, kCursorLowRes = 3 };
  qon::ResourceHandle handles[4];
};

// Inventory icons by classic object number (the item key). Start fills it for
// 626-708 and 744-748; a key looked up that it lacks gets an empty record.
using InventoryIconMap = qon::SortedMap<int32_t, SpriteSet4>;
InventoryIconMap& GetInventoryIconMap();
SpriteSet4& FindOrAddIcons(int32_t key);

}  // namespace UI
