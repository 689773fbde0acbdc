#pragma once
// Bundle: the named pictures and sprites of one menu or overlay screen, built
// from a "bundle" file (scene/bundle_format.h). Each picture is a compound
// surface with its image, each sprite a rectangle of a surface with its
// sub-surface image. A name hash given twice in one table keeps the later
// record. The Bundle keeps no pointer into the file. Main thread only.
//
// The 2D toolkit has a "bundle" type of its own (TwoDee::Bundle); the two are
// different resource classes and never meet.

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/resource_handle.h"

namespace qon {
class ResourceLoadContext;
class ResourceManager;
class String;
}  // namespace qon

struct BundlePicturePart {
  int32_t x = 0, y = 0;                                     // in the picture
  int32_t sourceX = 0, sourceY = 0, width = 0, height = 0;  // texels of its texture
  std::string texture;                                      // empty: the file named none, or an empty name
  bool named = false;                                       // the file gave a text (which may be empty)
};

struct BundlePicture {
  uint32_t hash = 0;
  uint32_t width = 0, height = 0;
  std::vector<BundlePicturePart> parts;
  qon::ResourceHandle image;  // a compound-surface image once resolved
};

struct BundleSprite {
  uint32_t hash = 0;
  std::string surface;  // empty: the file named none, or an empty name
  bool named = false;   // the file gave a text (which may be empty)
  int32_t x = 0, y = 0, width = 0, height = 0;
  qon::ResourceHandle image;  // a sub-surface image once resolved
};

class Bundle {
 public:
  // The tables of a block that passed the bundle validation; no images yet.
  static Bundle* Build(const uint8_t* data, uint32_t size);
  // Validates, then builds; null with "<file>: <field> ..." in error.
  static Bundle* FromBytes(const uint8_t* data, uint32_t size, const char* file, std::string* error);

  // Makes the image of every picture and sprite whose image is not ready,
  // through the 2D toolkit's manager (textures load now, or the loader job
  // waits for them). A texture named that cannot be had (missing, not
  // decoded, an empty name) is noted: its picture draws untextured.
  void ResolveImages();
  // The first texture the file names that could not be had, as named; the
  // flag says whether there was one (an empty name counts).
  bool HasUnusablePicture() const { return hasUnusablePicture_; }
  const std::string& GetUnusablePicture() const { return unusablePicture_; }
  // An entry whose every byte is zero (no writer makes one: its name would
  // hash to 0 and it would name nothing), as damage that zeroed the table
  // leaves it; empty when there is none. The first such entry is told.
  const std::string& GetZeroedEntry() const { return zeroedEntry_; }

  // The sprite of that hash when its image is ready, else the picture of that
  // hash when its image is ready, else the empty handle.
  qon::ResourceHandle FindByHash(uint32_t nameHash) const;
  qon::ResourceHandle Find(const char* name) const;  // by the name's HashName

  const BundlePicture* FindPicture(uint32_t hash) const;  // null when absent
  const BundleSprite* FindSprite(uint32_t hash) const;
  uint32_t GetPictureCount() const { return static_cast<uint32_t>(pictures_.size()); }
  uint32_t GetSpriteCount() const { return static_cast<uint32_t>(sprites_.size()); }

 private:
  std::vector<BundlePicture> pictures_;  // ascending hashes, one entry each
  std::vector<BundleSprite> sprites_;    // ascending hashes, one entry each
  std::string unusablePicture_;
  bool hasUnusablePicture_ = false;
  std::string zeroedEntry_;
};

// The "bundle" resource type's callbacks: the whole file read and validated,
// the Bundle built and its images made; the block is freed afterwards. Null
// when the file is missing, short or malformed. A texture it names that
// cannot be had is reported to the load as the bundle file's fault (the
// bundle still loads: its other pictures draw).
void* LoadBundleResource(qon::ResourceManager* manager, const qon::String* name, qon::ResourceLoadContext* context);
void FreeBundleResource(void* bundle);

// The Bundle behind a ready handle of the presentation's "bundle" class; null
// while it loads, when it failed, or for a handle of another class.
const Bundle* GetReadyBundle(const qon::ResourceHandle& handle);
