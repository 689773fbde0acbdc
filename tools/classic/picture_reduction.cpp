/*
 * Turns a true-colour picture into palette indices. ComposeIndexedPicture has the picture drawn,
 * checks its size and passes it to ReduceToPalette, which first gathers the entries a pixel may
 * take and then measures each sufficiently opaque pixel against them. The allowed ranges come from
 * text through ParsePaletteEntries. After a false result the output may be partly filled and must
 * not be used.
 */
#include "tools/classic/picture_reduction.h"

#include <algorithm>
#include <cstdlib>

#include "tools/assets/picture_composer.h"

namespace classic_builder {

namespace {

// The engine keeps its own colour in an entry from 16 up whose three
// components are all at least this: such an entry never shows what it says.
constexpr int kFirstEntryThatMayKeep = 16;
constexpr int kKeptComponent = 252;
constexpr uint8_t kHalfOpaque = 128;

bool parseEntry(const std::string& text, int* value) {
  // The length limit keeps atoi far from overflow: "1000" fails here, "256" at the final
  // comparison, and "007" passes as 7.
  if (text.empty() || text.size() > 3) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  *value = std::atoi(text.c_str());
  return *value <= 255;
}

}  // namespace

bool PaletteEntries::Contains(int index) const {
  for (const auto& [first, last] : ranges) {
    if (index >= first && index <= last) return true;
  }
  return false;
}

bool ParsePaletteEntries(const std::string& text, PaletteEntries* out, std::string* error) {
  out->ranges.clear();
  size_t at = 0;
  // After the last item `at` is text.size() + 1, which ends the loop. Empty text and a trailing
  // comma still give one empty item, which parseEntry refuses.
  while (at <= text.size()) {
    const size_t comma = std::min(text.find(',', at), text.size());
    const std::string item = text.substr(at, comma - at);
    // Only the first dash splits the item, so "1-2-3" leaves "2-3" as its second half, which
    // parseEntry refuses for the dash.
    const size_t dash = item.find('-');
    int first = 0, last = 0;
    const bool ok = dash == std::string::npos
                        ? parseEntry(item, &first) && parseEntry(item, &last)
                        : parseEntry(item.substr(0, dash), &first) && parseEntry(item.substr(dash + 1), &last);
    if (!ok || first > last) {
      *error = "'colours' needs palette entries 0-255 as <entry> or <first>-<last>, separated by commas, not '" +
               text + "'";
      return false;
    }
    out->ranges.emplace_back(first, last);
    at = comma + 1;
  }
  return true;
}

bool ReduceToPalette(const Assets::AssetImage& image, const std::vector<uint8_t>& paletteRgb,
                     const PaletteEntries& allowed, int transparentIndex, const std::string& name,
                     IndexedPicture* out, std::string* error) {
  std::vector<int> candidates;
  // The division drops an incomplete last triplet, and the cap keeps every candidate within the
  // uint8_t a pixel is stored in.
  const int entries = static_cast<int>(std::min<size_t>(paletteRgb.size() / 3, 256));
  for (int index = 0; index < entries; ++index) {
    const uint8_t* c = paletteRgb.data() + 3 * index;
    const bool kept = index >= kFirstEntryThatMayKeep && c[0] >= kKeptComponent && c[1] >= kKeptComponent &&
                      c[2] >= kKeptComponent;
    if (allowed.Contains(index) && index != transparentIndex && !kept) candidates.push_back(index);
  }
  if (candidates.empty()) {
    *error = "'" + name + "': none of the allowed palette entries holds a colour it can take";
    return false;
  }
  out->width = static_cast<int>(image.width);
  out->height = static_cast<int>(image.height);
  out->transparent = transparentIndex;
  out->pixels.assign(static_cast<size_t>(image.width) * image.height, 0);
  for (size_t i = 0; i < out->pixels.size(); ++i) {
    const uint8_t* p = image.rgba.data() + 4 * i;
    // Alpha 127 is transparent and 128 opaque. From there on alpha plays no part in the choice of
    // colour.
    if (p[3] < kHalfOpaque) {
      if (transparentIndex < 0) {
        *error = "'" + name + "' is transparent at (" + std::to_string(i % image.width) + ", " +
                 std::to_string(i / image.width) + "); this picture must be opaque";
        return false;
      }
      out->pixels[i] = static_cast<uint8_t>(transparentIndex);
      continue;
    }
    int best = candidates.front();
    // -1 means nothing has been measured yet. Candidates are in ascending order and only a
    // strictly smaller distance replaces the best, so the lowest index wins a tie.
    int bestDistance = -1;
    for (int index : candidates) {
      const uint8_t* c = paletteRgb.data() + 3 * index;
      int distance = 0;
      // Pixel f01010 against ff0000 gives 15*15 + 16*16 + 16*16 = 737.
      for (int k = 0; k < 3; ++k) distance += (p[k] - c[k]) * (p[k] - c[k]);
      if (bestDistance < 0 || distance < bestDistance) {
        best = index;
        bestDistance = distance;
      }
    }
    out->pixels[i] = static_cast<uint8_t>(best);
  }
  return true;
}

bool ComposeIndexedPicture(const std::string& path, int width, int height, const std::vector<uint8_t>& paletteRgb,
                           const PaletteEntries& allowed, int transparentIndex, IndexedPicture* out,
                           std::string* error) {
  Assets::ComposedPicture composed;
  if (!Assets::ComposePictureFile(path, &composed, error)) return false;
  const int w = static_cast<int>(composed.image.width), h = static_cast<int>(composed.image.height);
  const std::string size = std::to_string(w) + " x " + std::to_string(h);
  // Width 0 switches off the exact check for the height as well, leaving only the upper limit of
  // 255 for both.
  if (width == 0 ? (w > 255 || h > 255) : (w != width || h != height)) {
    *error = "'" + path + "' is " + size + ", " +
             (width == 0 ? std::string("more than 255 x 255")
                         : "not " + std::to_string(width) + " x " + std::to_string(height));
    return false;
  }
  return ReduceToPalette(composed.image, paletteRgb, allowed, transparentIndex, path, out, error);
}

}  // namespace classic_builder
