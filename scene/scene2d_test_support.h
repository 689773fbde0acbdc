#pragma once
// Fixtures of the room renderer's tests and benchmark (header-only): solid
// PNG textures, rooms and costumes written by the tools' writers into the
// current folder and loaded through a resource manager, a costume source in
// place of the room asset cache, and snapshot actor entries from a few values.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "classic/host/classic_frame_snapshot.h"
#include "runtime/resource_manager.h"
#include "runtime/string.h"
#include "runtime/type_descriptor.h"
#include "scene/costume.h"
#include "scene/room_asset_cache.h"
#include "scene/room_resources.h"
#include "tools/assets/asset_image.h"
#include "tools/assets/png_file.h"
#include "tools/remaster/costume_writer.h"
#include "tools/remaster/room_source.h"

namespace scene_test {

inline bool WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
  const std::filesystem::path path(name);
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// A w x h PNG of one colour (0xRRGGBBAA).
inline bool WriteSolidPng(const std::string& name, uint32_t w, uint32_t h, uint32_t rgba) {
  std::vector<uint8_t> png;
  std::string error;
  return Assets::EncodePng(Assets::AssetImage::Solid(w, h, rgba), png, error) && WriteBytes(name, png);
}

// Writes "rooms/<name>.room" from room source text and loads its "room" resource.
inline qon::ResourceHandle LoadRoom(qon::ResourceManager& manager, const std::string& name, const std::string& source,
                                    std::string* error) {
  RoomSource room;
  if (!ParseRoomSource(source, &room, error)) return {};
  const std::string file = "rooms/" + name + ".room";
  if (!WriteBytes(file, WriteRoomData(room))) return {};
  qon::ResourceHandle handle = manager.GetByClass(RoomType().GetName(), qon::String(file.c_str()));
  manager.EnsureLoaded(handle);
  return handle;
}

// Writes "costumes/<name>.costume" from costume source text (atlases are
// read from "costumes/").
inline bool WriteCostume(const std::string& name, const std::string& source, std::string* error) {
  std::vector<uint8_t> bytes;
  return WriteCostumeFromSource(source, "costumes", &bytes, error) &&
         WriteBytes("costumes/" + name + ".costume", bytes);
}

// Serves costumes by classic number from files, as the room asset cache does.
class CostumeFiles : public RoomAssetCache {
 public:
  explicit CostumeFiles(qon::ResourceManager* manager) : manager_(manager) {}
  void Add(uint32_t number, const std::string& name) { names_[number] = "costumes/" + name + ".costume"; }

  void SetCurrentRoom(int32_t) override {}
  bool IsReady() override { return true; }
  bool HasFailed() override { return false; }
  qon::ResourceHandle GetFrontAsset() override { return {}; }
  void Update() override {}
  qon::ResourceHandle GetCostume(uint32_t costume) override {
    ++requests;
    const auto found = names_.find(costume);
    if (found == names_.end()) return {};
    qon::ResourceHandle handle = manager_->GetByClass(CostumeType().GetName(), qon::String(found->second.c_str()));
    manager_->EnsureLoaded(handle);
    return handle;
  }

  int requests = 0;

 private:
  qon::ResourceManager* manager_;
  std::map<uint32_t, std::string> names_;
};

// An actor entry whose first `limbs` limbs are active and play `code`.
inline vrask::ClassicActorEntry MakeActor(uint16_t actor, uint16_t costume, int16_t x, int16_t y, int16_t code = 12,
                                          int limbs = 1, int32_t maskLayer = 0) {
  vrask::ClassicActorEntry entry;
  entry.actor = actor;
  entry.costume = costume;
  entry.x = x;
  entry.y = y;
  entry.zPlane = maskLayer;
  for (int i = 0; i < limbs && i < vrask::kSnapshotLimbs; ++i) {
    entry.limbs[i].visible = 1;
    entry.limbs[i].frame = code;
    entry.limbs[i].length = 1;
  }
  return entry;
}

inline vrask::ClassicRoomObject MakeObject(int16_t object, int16_t x, int16_t y, int16_t state = 0,
                                           uint8_t visible = 1) {
  vrask::ClassicRoomObject entry;
  entry.object = object;
  entry.x = x;
  entry.y = y;
  entry.state = state;
  entry.visible = visible;
  return entry;
}

}  // namespace scene_test
