/*
 * Holds a bundle file as raw bytes and decodes its records on demand. Assign runs every structural
 * check once: the header, then the page table, each page's frame table and its keys, then the
 * image table and its keys. The getters follow the same offsets again without checking, so they
 * depend on that pass and on indexes below the stored counts. Offsets are relative to the field
 * that holds them, and all numbers are little-endian.
 */
#include "twodee/bundle_blob.h"

#include <utility>

#include "runtime/byte_order.h"
#include "twodee/bundle_format.h"

namespace TwoDee {

namespace {

BundleSource ReadSource(const uint8_t* p) {
  return {static_cast<int32_t>(qon::LoadLE32(p)), static_cast<int32_t>(qon::LoadLE32(p + 4)),
          static_cast<int32_t>(qon::LoadLE32(p + 8)), static_cast<int32_t>(qon::LoadLE32(p + 12))};
}

}  // namespace

// Replaces the old contents even when the new bytes are refused, which leaves an empty blob with
// both counts at zero. Key pointers handed out earlier must not be used after this call.
bool BundleBlob::Assign(std::vector<uint8_t> bytes, std::string& error) {
  bytes_ = std::move(bytes);
  pageCount_ = imageCount_ = 0;
  if (!Validate(error)) {
    bytes_.clear();
    return false;
  }
  pageCount_ = qon::LoadLE32(&bytes_[kBundleHeaderPageCount]);
  imageCount_ = qon::LoadLE32(&bytes_[kBundleHeaderImageCount]);
  return true;
}

// Follows the signed offset stored at `field`, counted from the field itself: 24 stored at byte 8
// leads to byte 32, and -40 at byte 200 leads to 160. Zero means no target. The four bytes of the
// field must already be known to lie in the file, and `target` is left alone on failure.
bool BundleBlob::Resolve(size_t field, size_t& target) const {
  const auto offset = static_cast<int32_t>(qon::LoadLE32(&bytes_[field]));
  if (offset == 0) return false;
  // Added in 64 bits so that a negative result shows as negative instead of wrapping to a large
  // position.
  const int64_t at = static_cast<int64_t>(field) + offset;
  if (at < 0 || static_cast<uint64_t>(at) >= bytes_.size()) return false;
  target = static_cast<size_t>(at);
  return true;
}

bool BundleBlob::CheckTable(size_t field, uint64_t count, uint32_t recordSize, const char* what,
                            std::string& error) const {
  size_t target = 0;
  // The count arrives as 64 bits, so multiplying it by the record size cannot wrap and pass as a
  // small table. A table ending exactly at the end of the file is accepted.
  if (!Resolve(field, target) || target + count * recordSize > bytes_.size()) {
    error = std::string(what) + " of " + std::to_string(count) + " records at field " + std::to_string(field) +
            " does not lie inside the " + std::to_string(bytes_.size()) + "-byte file";
    return false;
  }
  return true;
}

bool BundleBlob::CheckKey(size_t field, const char* what, std::string& error) const {
  if (qon::LoadLE32(&bytes_[field]) == 0) return true;  // no texture
  size_t target = 0;
  // A key ends inside the blob exactly when a zero byte lies at or after its start.
  if (!Resolve(field, target) || !hasZero_ || target > lastZero_) {
    error = std::string(what) + " at field " + std::to_string(field) + " is outside the file or not terminated";
    return false;
  }
  return true;
}

bool BundleBlob::Validate(std::string& error) {
  if (bytes_.size() < kBundleHeaderSize) {
    error = "file of " + std::to_string(bytes_.size()) + " bytes is shorter than the 16-byte header";
    return false;
  }
  hasZero_ = false;
  // Finding the last zero byte once lets CheckKey judge each key with one comparison instead of a
  // scan. If the last zero is at 90, a key starting at 90 is an empty string and passes, while one
  // at 91 would run off the end.
  for (size_t i = bytes_.size(); i-- > 0;) {
    if (bytes_[i] == 0) {
      hasZero_ = true;
      lastZero_ = i;
      break;
    }
  }
  const uint32_t pages = qon::LoadLE32(&bytes_[kBundleHeaderPageCount]);
  // PageEntry ignores the result of Resolve, so the page table has to pass here before the loop
  // uses it. With no pages its offset is not looked at.
  if (pages != 0 && !CheckTable(kBundleHeaderPageTable, pages, kBundlePageSize, "page table", error)) return false;
  // Every frame record is bytes of its own: pages that together claim more
  // frame records than the file holds would make the loader build parts the
  // file cannot describe.
  uint64_t totalFrames = 0;
  for (uint32_t page = 0; page < pages; ++page) {
    const size_t entry = PageEntry(page);
    const uint32_t frames = qon::LoadLE32(&bytes_[entry + kBundlePageFrameCount]);
    totalFrames += frames;
    // The sum runs over all pages because several pages could point at the same frame table, each
    // passing CheckTable alone.
    if (totalFrames * kBundleFrameSize > bytes_.size()) {
      error = "pages claim " + std::to_string(totalFrames) + " frame records, more than the file holds";
      return false;
    }
    // A page without frames is valid, whatever its table offset holds.
    if (frames == 0) continue;
    if (!CheckTable(entry + kBundlePageFrameTable, frames, kBundleFrameSize, "frame table", error)) return false;
    size_t table = 0;
    Resolve(entry + kBundlePageFrameTable, table);
    for (uint32_t frame = 0; frame < frames; ++frame)
      if (!CheckKey(table + size_t{frame} * kBundleFrameSize + kBundleFrameKey, "frame texture key", error))
        return false;
  }
  const uint32_t images = qon::LoadLE32(&bytes_[kBundleHeaderImageCount]);
  if (images == 0) return true;
  if (!CheckTable(kBundleHeaderImageTable, images, kBundleImageSize, "image table", error)) return false;
  size_t table = 0;
  Resolve(kBundleHeaderImageTable, table);
  for (uint32_t image = 0; image < images; ++image)
    if (!CheckKey(table + size_t{image} * kBundleImageSize + kBundleImageKey, "image texture key", error))
      return false;
  return true;
}

size_t BundleBlob::PageEntry(uint32_t page) const {
  size_t table = 0;
  Resolve(kBundleHeaderPageTable, table);
  return table + size_t{page} * kBundlePageSize;
}

// Gives null for a zero offset, meaning no texture. Otherwise the string lies inside the blob's
// own bytes and lives only as long as they do.
const char* BundleBlob::KeyAt(size_t field) const {
  size_t target = 0;
  return Resolve(field, target) ? reinterpret_cast<const char*>(&bytes_[target]) : nullptr;
}

BundlePage BundleBlob::GetPage(uint32_t page) const {
  const uint8_t* entry = &bytes_[PageEntry(page)];
  return {qon::LoadLE32(entry + kBundlePageWidth), qon::LoadLE32(entry + kBundlePageHeight),
          qon::LoadLE32(entry + kBundlePageFrameCount)};
}

BundleFrame BundleBlob::GetFrame(uint32_t page, uint32_t frame) const {
  size_t table = 0;
  // If the lookup failed, `table` would stay 0 and header bytes would be read as a frame;
  // validation rules that out for every frame below the page's frame count.
  Resolve(PageEntry(page) + kBundlePageFrameTable, table);
  const size_t record = table + size_t{frame} * kBundleFrameSize;
  const uint8_t* p = &bytes_[record];
  BundleFrame out;
  out.x = static_cast<int32_t>(qon::LoadLE32(p + kBundleFrameX));
  out.y = static_cast<int32_t>(qon::LoadLE32(p + kBundleFrameY));
  out.source = ReadSource(p + kBundleFrameSource);
  out.key = KeyAt(record + kBundleFrameKey);
  return out;
}

BundleImage BundleBlob::GetImage(uint32_t image) const {
  size_t table = 0;
  Resolve(kBundleHeaderImageTable, table);
  const size_t record = table + size_t{image} * kBundleImageSize;
  BundleImage out;
  out.key = KeyAt(record + kBundleImageKey);
  out.source = ReadSource(&bytes_[record + kBundleImageSource]);
  return out;
}

}  // namespace TwoDee
