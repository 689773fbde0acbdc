/*
 * Parses a text manifest into a BundleSpec and lays that spec out as one binary block. The encoder
 * works in two passes: it first assigns a position to every table and key, then allocates the
 * block and fills in the records. Offsets are gathered as patches along the way and stored last,
 * each relative to the field that holds it. The layout pass and the writing pass must visit the
 * same pages, frames and images, or the positions no longer match.
 */
#include "tools/assets/bundle_writer.h"

#include <algorithm>
#include <map>
#include <sstream>

#include "runtime/byte_order.h"
#include "twodee/bundle_format.h"

namespace Assets {

namespace {

using namespace TwoDee;

// The stream turns false at the first missing or non-numeric field, and that becomes the result.
bool ReadRect(std::istringstream& words, BundleRect& rect) {
  return static_cast<bool>(words >> rect.x >> rect.y >> rect.width >> rect.height);
}

// The manifest needs a visible word for "no key" because fields are split on spaces; inside the
// spec an empty string stands for it.
std::string KeyWord(const std::string& word) { return word == "-" ? std::string() : word; }

// Offsets are written once every position is known: (field, target or key).
struct Patch {
  size_t field;
  size_t target;
};

}  // namespace

bool ParseBundleManifest(const std::string& text, BundleSpec& out, std::string& error) {
  out = BundleSpec{};
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    std::istringstream words(line);
    std::string keyword;
    // Blank lines are skipped here too, as no word can be read from them, but they still count
    // towards the line number in errors.
    if (!(words >> keyword) || keyword[0] == '#') continue;
    const std::string where = "line " + std::to_string(number) + ": ";
    if (keyword == "page") {
      BundlePageSpec page;
      if (!(words >> page.width >> page.height)) return error = where + "page needs width and height", false;
      out.pages.push_back(page);
    } else if (keyword == "frame") {
      // Without this check pages.back() below would be called on an empty vector.
      if (out.pages.empty()) return error = where + "frame before any page", false;
      BundleFrameSpec frame;
      std::string key;
      // The key is read before the rectangle, matching the field order in the manifest; || keeps
      // that order.
      if (!(words >> frame.x >> frame.y >> key) || !ReadRect(words, frame.source))
        return error = where + "frame needs x y key sx sy sw sh", false;
      frame.key = KeyWord(key);
      out.pages.back().frames.push_back(frame);
    } else if (keyword == "image") {
      BundleImageSpec image;
      std::string key;
      if (!(words >> key) || !ReadRect(words, image.source)) return error = where + "image needs key sx sy sw sh", false;
      image.key = KeyWord(key);
      out.images.push_back(image);
    } else {
      return error = where + "unknown directive " + keyword, false;
    }
  }
  return true;
}

void EncodeBundle(const BundleSpec& spec, std::vector<uint8_t>& out) {
  const auto pages = static_cast<uint32_t>(spec.pages.size());
  const auto images = static_cast<uint32_t>(spec.images.size());
  const size_t pageTable = kBundleHeaderSize;
  size_t at = pageTable + size_t{pages} * kBundlePageSize;
  std::vector<size_t> frameTables;
  for (const BundlePageSpec& page : spec.pages) {
    // Remembers where each page's frames start, indexed like spec.pages, for the writing pass. A
    // page without frames takes no space and shares its position with whatever follows.
    frameTables.push_back(at);
    at += page.frames.size() * kBundleFrameSize;
  }
  const size_t imageTable = at;
  at += size_t{images} * kBundleImageSize;
  std::map<std::string, size_t> keys;  // each distinct key once, after the tables
  const auto place = [&](const std::string& key) {
    // emplace succeeds only for a new key, so a repeated key takes no more room. The extra byte is
    // the terminating zero: keys "ab", "ab" and "c" take 3 + 2 = 5 bytes.
    if (!key.empty() && keys.emplace(key, at).second) at += key.size() + 1;
  };
  for (const BundlePageSpec& page : spec.pages)
    for (const BundleFrameSpec& frame : page.frames) place(frame.key);
  for (const BundleImageSpec& image : spec.images) place(image.key);
  // The zero fill is relied on later: it supplies the key terminators and the 0 offset of absent
  // keys and empty tables.
  out.assign(at, 0);

  // Taken after assign, which may move the storage; out must not be resized from here on.
  uint8_t* b = out.data();
  std::vector<Patch> patches;
  const auto keyPatch = [&](size_t field, const std::string& key) {
    // Every non-empty key was placed in the layout pass, so this lookup finds an entry and does
    // not insert one.
    if (!key.empty()) patches.push_back({field, keys[key]});
  };
  const auto putRect = [&](size_t field, const BundleRect& r) {
    // Negative coordinates keep their two's complement bits through the cast, so -1 is stored as
    // 0xFFFFFFFF.
    qon::StoreLE32(b + field, static_cast<uint32_t>(r.x));
    qon::StoreLE32(b + field + 4, static_cast<uint32_t>(r.y));
    qon::StoreLE32(b + field + 8, static_cast<uint32_t>(r.width));
    qon::StoreLE32(b + field + 12, static_cast<uint32_t>(r.height));
  };
  qon::StoreLE32(b + kBundleHeaderPageCount, pages);
  // With no pages the table offset stays 0 instead of pointing at whatever comes next.
  if (pages) patches.push_back({kBundleHeaderPageTable, pageTable});
  qon::StoreLE32(b + kBundleHeaderImageCount, images);
  if (images) patches.push_back({kBundleHeaderImageTable, imageTable});
  for (uint32_t p = 0; p < pages; ++p) {
    const BundlePageSpec& page = spec.pages[p];
    const size_t entry = pageTable + size_t{p} * kBundlePageSize;
    qon::StoreLE32(b + entry + kBundlePageWidth, page.width);
    qon::StoreLE32(b + entry + kBundlePageHeight, page.height);
    qon::StoreLE32(b + entry + kBundlePageFrameCount, static_cast<uint32_t>(page.frames.size()));
    if (!page.frames.empty()) patches.push_back({entry + kBundlePageFrameTable, frameTables[p]});
    for (size_t f = 0; f < page.frames.size(); ++f) {
      const BundleFrameSpec& frame = page.frames[f];
      const size_t record = frameTables[p] + f * kBundleFrameSize;
      qon::StoreLE32(b + record + kBundleFrameX, static_cast<uint32_t>(frame.x));
      qon::StoreLE32(b + record + kBundleFrameY, static_cast<uint32_t>(frame.y));
      putRect(record + kBundleFrameSource, frame.source);
      keyPatch(record + kBundleFrameKey, frame.key);
    }
  }
  for (uint32_t i = 0; i < images; ++i) {
    const size_t record = imageTable + size_t{i} * kBundleImageSize;
    keyPatch(record + kBundleImageKey, spec.images[i].key);
    putRect(record + kBundleImageSource, spec.images[i].source);
  }
  for (const auto& [key, position] : keys) std::copy(key.begin(), key.end(), b + position);
  // Offsets count from the field itself, not from the start of the file: a field at 8 that refers
  // to 40 stores 32. The subtraction cannot wrap because each target lies after its field in the
  // layout.
  for (const Patch& patch : patches)
    qon::StoreLE32(b + patch.field, static_cast<uint32_t>(patch.target - patch.field));
}

}  // namespace Assets
