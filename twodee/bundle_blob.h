#pragma once
// TwoDee::BundleBlob: a sprite bundle file (layout in twodee/bundle_format.h)
// read whole and checked once. Offsets stay offsets: the accessors resolve
// them on use, after Validate has checked, in the file's own order (page
// table, each page's frame table and its keys, image table, image keys), that
// every table lies inside the blob and every key ends with a zero inside it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace TwoDee {

struct BundleSource {
  int32_t x = 0, y = 0, width = 0, height = 0;  // texture pixels
};

struct BundlePage {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t frameCount = 0;
};

struct BundleFrame {
  int32_t x = 0;  // the part's place in the page
  int32_t y = 0;
  BundleSource source;
  const char* key = nullptr;  // null: the part has no texture
};

struct BundleImage {
  const char* key = nullptr;  // null: no texture
  BundleSource source;
};

class BundleBlob {
 public:
  // Takes the file's bytes and validates them. False (with a message) when a
  // count, offset, table or key does not fit the blob; the blob is then empty.
  bool Assign(std::vector<uint8_t> bytes, std::string& error);

  uint32_t GetPageCount() const { return pageCount_; }
  uint32_t GetImageCount() const { return imageCount_; }
  BundlePage GetPage(uint32_t page) const;                   // page < page count
  BundleFrame GetFrame(uint32_t page, uint32_t frame) const;  // frame < the page's frame count
  BundleImage GetImage(uint32_t image) const;                 // image < image count
  size_t GetSize() const { return bytes_.size(); }

 private:
  bool Validate(std::string& error);
  // The target of the offset field at `field`; false when it lies outside the
  // blob or the field is 0 (none).
  bool Resolve(size_t field, size_t& target) const;
  bool CheckTable(size_t field, uint64_t count, uint32_t recordSize, const char* what, std::string& error) const;
  bool CheckKey(size_t field, const char* what, std::string& error) const;
  const char* KeyAt(size_t field) const;
  size_t PageEntry(uint32_t page) const;

  std::vector<uint8_t> bytes_;
  uint32_t pageCount_ = 0;
  uint32_t imageCount_ = 0;
  size_t lastZero_ = 0;  // the blob's last zero byte, which ends every key after it
  bool hasZero_ = false;
};

}  // namespace TwoDee
