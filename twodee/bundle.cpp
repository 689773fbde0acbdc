/*
 * Turns a bundle file into a live Bundle in two stages: the bytes are read and validated into a
 * blob, then pages and images are built from the blob's records. Build does no range checks of its
 * own and relies on the blob having passed validation. The finished bundle keeps the blob beside
 * the handles, in file order, so an index means the same record in both.
 */
#include "twodee/bundle.h"

#include <string>
#include <utility>
#include <vector>

#include "render/render_type_descriptors.h"
#include "runtime/debug_log.h"
#include "runtime/io/file_stream.h"
#include "runtime/io/path.h"
#include "runtime/resource_load_context.h"
#include "runtime/resource_manager.h"
#include "twodee/compound_surface.h"
#include "twodee/compound_surface_parts.h"
#include "twodee/twodee_resources.h"

namespace TwoDee {

namespace {

// Source rectangles add in 64 bits: two large i32 fields must not wrap.
float Sum(int32_t a, int32_t b) { return static_cast<float>(int64_t{a} + int64_t{b}); }

// A null or empty key yields an empty handle, which lets a frame without a texture still take its
// place among the page's parts.
qon::ResourceHandle LoadTexture(qon::ResourceManager* manager, const char* key) {
  if (!key || !*key) return {};
  qon::ResourceHandle texture = manager->GetByClass(Renderer::RNativeSurfaceType().GetName(), qon::String(key));
  manager->EnsureLoaded(texture);
  return texture;
}

}  // namespace

bool Bundle::LoadBlob(const char* key, qon::ResourceLoadContext* context, BundleBlob& out) {
  qon::FileStream stream;
  if (!stream.Open(qon::Path(key), qon::OpenExisting, qon::AccessRead)) {
    qon::DebugLog("TwoDee::Bundle::LoadBlob: cannot open %s\n", key);
    return false;
  }
  std::vector<uint8_t> bytes(stream.GetSize());
  stream.SetPosition(0);
  const uint32_t size = static_cast<uint32_t>(bytes.size());
  const uint32_t got =
      context ? context->Read(&stream, bytes.data(), size, 0, nullptr, nullptr) : stream.Read(bytes.data(), size);
  stream.Close();
  // An empty file passes this test with 0 of 0 bytes; Assign then refuses it as shorter than the
  // header.
  if (got != size) {
    qon::DebugLog("TwoDee::Bundle::LoadBlob: short read of %s, %u of %u bytes\n", key, got, size);
    if (context) context->ReportFault(key, "its bytes could not all be read");
    return false;
  }
  std::string error;
  if (!out.Assign(std::move(bytes), error)) {
    qon::DebugLog("TwoDee::Bundle::LoadBlob: %s: %s\n", key, error.c_str());
    if (context) context->ReportFault(key, error.c_str());
    return false;
  }
  return true;
}

Bundle* Bundle::Build(qon::ResourceManager* manager, BundleBlob&& blob) {
  if (!manager) return nullptr;
  auto* bundle = new Bundle();
  // The blob moves into the bundle before any record is read, because the keys in frames and
  // images are pointers into its bytes. A null manager returns earlier and leaves the caller's
  // blob untouched.
  bundle->blob_ = std::move(blob);
  const BundleBlob& file = bundle->blob_;
  for (uint32_t p = 0; p < file.GetPageCount(); ++p) {
    const BundlePage page = file.GetPage(p);
    auto* surface = new CompoundSurface(new CompoundSurfaceParts(page.frameCount), true);
    CompoundSurfaceParts* parts = surface->GetCompoundParts();
    for (uint32_t f = 0; f < page.frameCount; ++f) {
      const BundleFrame frame = file.GetFrame(p, f);
      const qon::ResourceHandle texture = LoadTexture(manager, frame.key);
      // Parts take left, top, right and bottom edges, while the file stores a corner and a size: x
      // = 10 with width = 20 becomes the edges 10 and 30.
      parts->SetPart(f, static_cast<float>(frame.source.x), static_cast<float>(frame.source.y),
                     Sum(frame.source.x, frame.source.width), Sum(frame.source.y, frame.source.height), false,
                     texture);
      surface->SetPartOffset(f, qon::Vector2(static_cast<float>(frame.x), static_cast<float>(frame.y)));
    }
    surface->SetSize(page.width, page.height);
    bundle->pages_.PushBack(CreateCompoundSurfaceImage(AddCompoundSurface(surface)));
  }
  for (uint32_t i = 0; i < file.GetImageCount(); ++i) {
    const BundleImage image = file.GetImage(i);
    const Rect source(static_cast<float>(image.source.x), static_cast<float>(image.source.y),
                      static_cast<float>(image.source.width), static_cast<float>(image.source.height));
    // Unlike a part, this rectangle is passed as corner and size, so nothing is added. An entry
    // without a texture has a null key, replaced here by an empty string.
    bundle->images_.PushBack(CreateSubSurfaceImage(image.key ? image.key : "", source));
  }
  return bundle;
}

Bundle* Bundle::Load(qon::ResourceManager* manager, const char* key, qon::ResourceLoadContext* context) {
  BundleBlob blob;
  if (!LoadBlob(key, context, blob)) return nullptr;
  return Build(manager, std::move(blob));
}

Bundle::~Bundle() {
  // Key pointers obtained through GetBlob end here, before the handles are released.
  blob_ = BundleBlob();
  images_.FreeStorage();
  pages_.FreeStorage();
}

}  // namespace TwoDee
