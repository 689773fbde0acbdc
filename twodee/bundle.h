#pragma once
// TwoDee::Bundle: the "bundle" resource. One file describes atlas pages
// (compound pictures assembled from rectangles of one or more textures) and
// single images (rectangles of one texture). Loading reads and validates the
// file, loads every texture it names (inside a resource job each load yields,
// so the bundle is ready only once all its textures have loaded or failed),
// turns every page into a "compound-surface-image" and every image entry into
// a "sub-surface-image", and keeps the file and the handles.

#include <cstdint>

#include "runtime/array.h"
#include "runtime/resource_handle.h"
#include "twodee/bundle_blob.h"

namespace qon {
class ResourceLoadContext;
class ResourceManager;
}  // namespace qon

namespace TwoDee {

class Bundle {
 public:
  // The "bundle" loader: LoadBlob, then Build. Null when either fails.
  static Bundle* Load(qon::ResourceManager* manager, const char* key, qon::ResourceLoadContext* context);
  // Reads the whole file `key` (through `context` when given) and validates it.
  static bool LoadBlob(const char* key, qon::ResourceLoadContext* context, BundleBlob& out);
  // Pages and images from a validated blob, with textures through `manager`.
  static Bundle* Build(qon::ResourceManager* manager, BundleBlob&& blob);
  ~Bundle();  // frees the file, then releases the images and the pages
  Bundle(const Bundle&) = delete;
  Bundle& operator=(const Bundle&) = delete;

  uint32_t GetPageCount() const { return pages_.Count(); }
  uint32_t GetImageCount() const { return images_.Count(); }
  const qon::ResourceHandle& GetPage(uint32_t index) const { return pages_[index]; }    // a "compound-surface-image"
  const qon::ResourceHandle& GetImage(uint32_t index) const { return images_[index]; }  // a "sub-surface-image"
  const BundleBlob& GetBlob() const { return blob_; }

 private:
  Bundle() = default;

  BundleBlob blob_;
  qon::Array<qon::ResourceHandle> pages_;   // page order
  qon::Array<qon::ResourceHandle> images_;  // entry order
};

}  // namespace TwoDee
