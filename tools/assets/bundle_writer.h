#pragma once
// The builder's sprite bundles: a readable manifest of pages, their frames and
// single images, written as the bundle file the renderer loads (format in
// twodee/bundle_format.h). Manifest, one directive per line ('#' starts a
// comment line):
//   page <width> <height>
//   frame <x> <y> <texture key> <source x> <source y> <source width> <source height>
//   image <texture key> <source x> <source y> <source width> <source height>
// Frames belong to the page above them. A texture key of "-" writes no key
// (offset 0: the part or image has no texture). Fields the reader does not
// read are written as zeros.

#include <cstdint>
#include <string>
#include <vector>

namespace Assets {

struct BundleRect {
  int32_t x = 0, y = 0, width = 0, height = 0;
};

struct BundleFrameSpec {
  int32_t x = 0, y = 0;
  std::string key;  // empty: none
  BundleRect source;
};

struct BundlePageSpec {
  uint32_t width = 0, height = 0;
  std::vector<BundleFrameSpec> frames;
};

struct BundleImageSpec {
  std::string key;  // empty: none
  BundleRect source;
};

struct BundleSpec {
  std::vector<BundlePageSpec> pages;
  std::vector<BundleImageSpec> images;
};

bool ParseBundleManifest(const std::string& text, BundleSpec& out, std::string& error);
// Header, page table, each page's frame table, image table, then the keys
// (each distinct key once); every offset points forward.
void EncodeBundle(const BundleSpec& spec, std::vector<uint8_t>& out);

}  // namespace Assets
