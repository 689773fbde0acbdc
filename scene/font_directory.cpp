/*
 * Parses a binary list of fonts into a directory and picks the entry closest to a wanted face,
 * size and style. LoadFontDirectory asks the resource manager for the one shared directory, and
 * GetFontDirectory returns it once it is ready. LoadFontDirectoryResource builds the object from
 * the file's bytes with a scale taken from the screen size at that moment; UpdateScale computes
 * the scale again. Sizes are multiplied by it unless the caller asks for an unscaled search.
 */
#include "scene/font_directory.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "runtime/byte_order.h"
#include "runtime/debug_log.h"
#include "runtime/resource_blob.h"
#include "runtime/resource_manager.h"
#include "scene/presentation_types.h"
#include "twodee/twodee_type_descriptors.h"
#include "twodee/virtual_resolution.h"

namespace {

qon::ResourceHandle g_directory;

}  // namespace

// Fails only when the header or the total size does not fit, and then entries is empty. On success
// there may be fewer entries than the count says, so an index here need not be a record number in
// the file.
bool FontDirectory::Parse(const uint8_t* bytes, uint32_t size, std::vector<FontDirectoryEntry>* entries,
                          std::string* error) {
  entries->clear();
  if (bytes == nullptr || size < kHeaderBytes) {
    *error = "shorter than its entry count";
    return false;
  }
  // Held in 64 bits because a 32-bit count times 36 can exceed 32 bits, and a wrapped product
  // could pass the size check. Bytes after the last record are accepted.
  const uint64_t count = qon::LoadLE32(bytes);
  if (kHeaderBytes + count * kEntryBytes > size) {
    *error = "size " + std::to_string(size) + " is less than 4 + 36 x " + std::to_string(count);
    return false;
  }
  entries->reserve(static_cast<size_t>(count));
  for (uint64_t i = 0; i < count; ++i) {
    const uint8_t* record = bytes + kHeaderBytes + i * kEntryBytes;
    // A name that does not end inside its 32 bytes cannot be read: that entry
    // alone is left out.
    if (std::memchr(record + 4, 0, kNameBytes) == nullptr) {
      qon::DebugLog("FontDirectory::Parse: entry %llu: the name has no end in its 32 bytes; left out\n",
                    static_cast<unsigned long long>(i));
      continue;
    }
    FontDirectoryEntry entry;
    entry.face = record[0];
    entry.style = record[1];
    entry.size = qon::LoadLE16(record + 2);
    std::memcpy(entry.name, record + 4, kNameBytes);
    entries->push_back(entry);
  }
  return true;
}

float FontDirectory::ScaleFor(uint32_t screenWidth, uint32_t screenHeight) {
  // The smaller ratio wins, so text fits both ways: 1920 x 1080 gives 1.5, while 1280 x 1024 gives
  // 1.0 from its width.
  return std::min(static_cast<float>(screenWidth) / 1280.0f, static_cast<float>(screenHeight) / 720.0f);
}

void FontDirectory::UpdateScale() { scale_ = ScaleFor(TwoDee::GetScreenWidth(), TwoDee::GetScreenHeight()); }

// Returns an index into entries_, or -1 when no entry has the face. An entry with style bits that
// were not asked for is used only as a fallback; its style then becomes the wanted one for the
// second pass.
int32_t FontDirectory::FindBestEntry(uint8_t face, int32_t size, uint8_t style, bool unscaled) const {
  // A fallback whose style bits were already wanted cannot change the answer:
  // at most one more search, and never an endless one.
  for (int pass = 0; pass < 2; ++pass) {
    // The cast drops the fraction: size 15 at scale 1.5 looks for 22, not 22.5.
    const int32_t wanted = unscaled ? size : static_cast<int32_t>(static_cast<float>(size) * scale_);
    int32_t best = -1;
    int64_t bestDistance = 0;
    int bestMatched = 0;
    int32_t fallback = -1;
    int fallbackUnwanted = 0;
    for (size_t i = 0; i < entries_.size(); ++i) {
      const FontDirectoryEntry& entry = entries_[i];
      if (entry.face != face) continue;
      // Counts the bits the entry has and the request lacks: entry style 3 against wanted style 1
      // gives 1.
      const int unwanted = std::popcount(static_cast<unsigned>(entry.style & ~style & 0xFF));
      if (unwanted != 0) {
        if (fallback < 0 || unwanted < fallbackUnwanted) {
          fallback = static_cast<int32_t>(i);
          fallbackUnwanted = unwanted;
        }
        continue;
      }
      // Widened before subtracting, so an extreme wanted size cannot overflow.
      const int64_t distance = std::llabs(static_cast<int64_t>(entry.size) - wanted);
      const int matched = std::popcount(static_cast<unsigned>(entry.style & style));
      // With 22 wanted, sizes 20 and 24 are equally near; the one sharing more style bits wins,
      // and if that ties too, the earlier entry stays.
      if (best < 0 || distance < bestDistance || (distance == bestDistance && matched > bestMatched)) {
        best = static_cast<int32_t>(i);
        bestDistance = distance;
        bestMatched = matched;
      }
    }
    if (best >= 0) return best;
    if (fallback < 0 || pass == 1) return -1;
    // Against its own style the fallback has no unwanted bits, so the second pass finds at least
    // that entry, but may choose another whose size is nearer.
    style = entries_[static_cast<size_t>(fallback)].style;
  }
  return -1;
}

qon::ResourceHandle FontDirectory::FindBestFont(uint8_t face, int32_t size, uint8_t style, bool unscaled) const {
  const int32_t index = FindBestEntry(face, size, style, unscaled);
  // No match, or no manager to ask, gives an empty handle.
  if (index < 0 || fonts_ == nullptr) return {};
  return fonts_->GetByClass(TwoDee::kSpriteFontClass, qon::String(entries_[static_cast<size_t>(index)].name));
}

void* LoadFontDirectoryResource(qon::ResourceManager* manager, const qon::String* name,
                                qon::ResourceLoadContext* context) {
  // The blob is freed on every return; the parsed entries hold their own copies of the names.
  std::unique_ptr<qon::ResourceBlob> blob(qon::ReadResourceBlob(name->CStr(), context));
  if (!blob) return nullptr;
  std::vector<FontDirectoryEntry> entries;
  std::string error;
  if (!FontDirectory::Parse(blob->Data(), blob->Size(), &entries, &error)) {
    qon::DebugLog("LoadFontDirectoryResource: %s: %s\n", name->CStr(), error.c_str());
    return nullptr;
  }
  const float scale = FontDirectory::ScaleFor(TwoDee::GetScreenWidth(), TwoDee::GetScreenHeight());
  return new FontDirectory(std::move(entries), scale, manager);
}

void FreeFontDirectoryResource(void* object) { delete static_cast<FontDirectory*>(object); }

bool LoadFontDirectory(qon::ResourceManager* manager) {
  if (manager == nullptr) return false;
  g_directory = manager->GetByClass(kFontDirectoryClass, qon::String(FontDirectory::kFileName));
  return manager->EnsureLoaded(g_directory);
}

void ReleaseFontDirectory() { g_directory.Reset(); }

// Null before loading, after release, and while the resource is not ready, so callers have to
// check.
FontDirectory* GetFontDirectory() { return static_cast<FontDirectory*>(g_directory.GetIfReady()); }
