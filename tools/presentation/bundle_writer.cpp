/*
 * Turns the line-based bundle text into a BundleSource and that into the binary file.
 * ParseBundleSource chooses by the first word of each line and keeps names as text; WriteBundle
 * hashes them while filling records. The writer hands back offsets into the output, and element i
 * of an array sits at the array's offset plus i times its record size.
 */
#include "tools/presentation/bundle_writer.h"

#include "runtime/hash_name.h"
#include "scene/bundle_format.h"
#include "tools/remaster/blob_writer.h"
#include "tools/remaster/source_lines.h"

namespace presentation_tools {

namespace {

std::string NameOrNone(const std::string& word) { return word == "-" ? std::string() : word; }

// Does not check the word count, so callers test line.words.size() first and rely on || to stop
// there. For a sprite, first is 3 and four values use words 3 to 6 of 7.
bool ParseInts(const SourceLine& line, size_t first, std::initializer_list<int32_t*> values) {
  size_t i = first;
  for (int32_t* value : values) {
    if (!ParseI32(line.words[i++], value)) return false;
  }
  return true;
}

// The result is false in every case, so a caller can report and leave in one return statement.
bool Fail(const SourceLine& line, const std::string& what, std::string* error) {
  *error = "line " + std::to_string(line.number) + ": " + what;
  return false;
}

}  // namespace

// Clears the bundle first, so nothing of an earlier parse survives. On failure it still holds the
// statements before the bad line.
bool ParseBundleSource(const std::string& text, BundleSource* bundle, std::string* error) {
  *bundle = BundleSource{};
  std::vector<SourceLine> lines;
  if (!SplitSourceLines(text, &lines, error)) return false;
  for (const SourceLine& line : lines) {
    const std::string& what = line.words[0];
    if (what == "picture") {
      BundlePictureSource picture;
      if (line.words.size() != 4 || !ParseU32(line.words[2], &picture.compound.width) ||
          !ParseU32(line.words[3], &picture.compound.height)) {
        return Fail(line, "expected picture <name> <width> <height>", error);
      }
      picture.name = line.words[1];
      bundle->pictures.push_back(std::move(picture));
    } else if (what == "part") {
      // A part joins the latest picture, even when sprite lines stand between the two.
      if (bundle->pictures.empty()) return Fail(line, "part outside a picture", error);
      CompoundPartSource part;
      // The texture name at word 3 splits the numbers, hence two calls: words 1 and 2 give the
      // position, words 4 to 7 the source rectangle.
      if (line.words.size() != 8 || !ParseInts(line, 1, {&part.x, &part.y}) ||
          !ParseInts(line, 4, {&part.sourceX, &part.sourceY, &part.width, &part.height})) {
        return Fail(line, "expected part <x> <y> <texture> <sx> <sy> <w> <h>", error);
      }
      part.texture = NameOrNone(line.words[3]);
      // Must follow NameOrNone, which turns "-" into an empty string and so makes this false.
      part.hasTexture = !part.texture.empty();
      bundle->pictures.back().compound.parts.push_back(std::move(part));
    } else if (what == "sprite") {
      BundleSpriteSource sprite;
      if (line.words.size() != 7 || !ParseInts(line, 3, {&sprite.x, &sprite.y, &sprite.width, &sprite.height})) {
        return Fail(line, "expected sprite <name> <surface> <x> <y> <w> <h>", error);
      }
      sprite.name = line.words[1];
      sprite.surface = NameOrNone(line.words[2]);
      bundle->sprites.push_back(std::move(sprite));
    } else {
      return Fail(line, "unknown statement " + what, error);
    }
  }
  return true;
}

std::vector<uint8_t> WriteBundle(const BundleSource& bundle) {
  using namespace bundle_format;
  blob::Writer w;
  const uint32_t header = w.Record(kHeaderSize);
  const uint32_t pictures = w.Array(header + kPictures, static_cast<uint32_t>(bundle.pictures.size()), kPictureSize);
  const uint32_t sprites = w.Array(header + kSprites, static_cast<uint32_t>(bundle.sprites.size()), kSpriteSize);
  for (size_t i = 0; i < bundle.pictures.size(); ++i) {
    const BundlePictureSource& picture = bundle.pictures[i];
    const uint32_t entry = pictures + static_cast<uint32_t>(i) * kPictureSize;
    w.U32(entry + kPictureHash, qon::HashName(picture.name.c_str()));
    WriteCompoundSurface(w, entry + kPictureCompound, picture.compound);
  }
  for (size_t i = 0; i < bundle.sprites.size(); ++i) {
    const BundleSpriteSource& sprite = bundle.sprites[i];
    const uint32_t entry = sprites + static_cast<uint32_t>(i) * kSpriteSize;
    w.U32(entry + kSpriteHash, qon::HashName(sprite.name.c_str()));
    // Unlike the sprite's own name, the surface is written as text, not as a hash. With no surface
    // the field is left unwritten.
    if (!sprite.surface.empty()) w.Text(entry + kSpriteSurface, sprite.surface);
    w.I32(entry + kSpriteX, sprite.x);
    w.I32(entry + kSpriteY, sprite.y);
    w.I32(entry + kSpriteWidth, sprite.width);
    w.I32(entry + kSpriteHeight, sprite.height);
  }
  return w.Take();
}

}  // namespace presentation_tools
