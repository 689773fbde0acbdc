#pragma once
// FontDirectory: the list of the bitmap fonts that exist ("fonts/fonts.dir"),
// and the choice of the closest font for a face, a size in reference pixels
// (a 1280 x 720 screen) and a set of style bits.
//
// File (little-endian): u32 entry count N, then N entries of 36 bytes:
// +0 u8 face, +1 u8 style bits, +2 u16 size in pixels, +4 32 bytes of
// zero-terminated name (the key of a "font" resource). A file shorter than
// 4 + 36 N is refused; bytes after the entries are not read. An entry whose
// name has no zero in its 32 bytes is left out alone.

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/resource_handle.h"

namespace qon {
class ResourceLoadContext;
class ResourceManager;
class String;
}  // namespace qon

struct FontDirectoryEntry {
  uint8_t face = 0;
  uint8_t style = 0;
  uint16_t size = 0;
  char name[32] = {};  // zero-terminated
};

class FontDirectory {
 public:
  static constexpr uint32_t kHeaderBytes = 4;
  static constexpr uint32_t kEntryBytes = 36;
  static constexpr uint32_t kNameBytes = 32;
  static constexpr const char* kFileName = "fonts/fonts.dir";

  // The entries of a whole file; false with a message naming the fault.
  static bool Parse(const uint8_t* bytes, uint32_t size, std::vector<FontDirectoryEntry>* entries, std::string* error);
  static float ScaleFor(uint32_t screenWidth, uint32_t screenHeight);  // min(w / 1280, h / 720)

  FontDirectory(std::vector<FontDirectoryEntry> entries, float scale, qon::ResourceManager* fonts)
      : entries_(std::move(entries)), scale_(scale), fonts_(fonts) {}

  void UpdateScale();  // from the current screen size
  void SetScale(float scale) { scale_ = scale; }
  float GetScale() const { return scale_; }
  const std::vector<FontDirectoryEntry>& GetEntries() const { return entries_; }

  // The entry that FindBestFont takes, or -1. Unless unscaled, the size is
  // first scaled (truncated). Entries with unwanted style bits only serve as a
  // fallback: then the search runs again wanting the fallback's style bits.
  int32_t FindBestEntry(uint8_t face, int32_t size, uint8_t style, bool unscaled) const;
  // The "font" resource of that entry; empty when none.
  qon::ResourceHandle FindBestFont(uint8_t face, int32_t size, uint8_t style, bool unscaled) const;

 private:
  std::vector<FontDirectoryEntry> entries_;
  float scale_;
  qon::ResourceManager* fonts_;  // where the "font" resources are
};

// The "fontDirectory" resource type's callbacks.
void* LoadFontDirectoryResource(qon::ResourceManager* manager, const qon::String* name,
                                qon::ResourceLoadContext* context);
void FreeFontDirectoryResource(void* object);

// The program's one directory: LoadFontDirectory gets and loads
// "fonts/fonts.dir" (replacing the handle held before); ReleaseFontDirectory
// empties the handle. GetFontDirectory: the loaded directory, or null.
bool LoadFontDirectory(qon::ResourceManager* manager);
void ReleaseFontDirectory();
FontDirectory* GetFontDirectory();
