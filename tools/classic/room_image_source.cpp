/*
 * Builds a room's background chunk from the fields of its source line. BuildRoomImageChunk goes
 * through the fields once, loading picture files and fills at once but only noting the path of a
 * composed picture. It then checks that the fields fit together, reduces the composed picture if
 * there is one, and encodes the picture with its masks. rmimContents is written only after all of
 * that has succeeded.
 */
#include "tools/classic/room_image_source.h"

#include <cstdlib>

#include "classic/engine/classic_data_format.h"
#include "runtime/byte_order.h"
#include "tools/classic/picture_reduction.h"
#include "tools/classic/strip_encoder.h"

namespace classic_builder {

namespace {

// The tag is stored little-endian and the size big-endian. The size includes the eight header
// bytes, so two bytes of contents give 10.
std::vector<uint8_t> block(uint32_t tag, const std::vector<uint8_t>& contents) {
  std::vector<uint8_t> out(8);
  qon::StoreLE32(out.data(), tag);
  qon::StoreBE32(out.data() + 4, static_cast<uint32_t>(contents.size() + 8));
  out.insert(out.end(), contents.begin(), contents.end());
  return out;
}

bool readSized(const std::string& baseFolder, const std::string& name, int width, int height, IndexedPicture* picture,
               std::string* error) {
  const std::string path = baseFolder.empty() ? name : baseFolder + "/" + name;
  if (!ReadIndexedPicture(path, picture, error)) return false;
  if (picture->width != width || picture->height != height) {
    *error = "'" + name + "' is " + std::to_string(picture->width) + " x " + std::to_string(picture->height) +
             ", the room is " + std::to_string(width) + " x " + std::to_string(height);
    return false;
  }
  return true;
}

}  // namespace

bool BuildRoomImageChunk(const std::vector<std::pair<std::string, std::string>>& fields, const std::string& baseFolder,
                         int roomWidth, int roomHeight, const std::vector<uint8_t>* palette,
                         std::vector<uint8_t>* rmimContents, std::string* error) {
  IndexedPicture picture;
  std::vector<IndexedPicture> masks;
  std::string composed;
  // Every entry is allowed by default; a colours field replaces this range, as the parser clears
  // the list first.
  PaletteEntries entries{{{0, 255}}};
  bool entriesGiven = false;
  int sources = 0;
  for (const auto& [key, value] : fields) {
    if (key == "picture") {
      ++sources;
      // Composing waits until the loop is over, because a colours field may follow on the same
      // line.
      composed = baseFolder.empty() ? value : baseFolder + "/" + value;
    } else if (key == "colours") {
      if (!ParsePaletteEntries(value, &entries, error)) return false;
      entriesGiven = true;
    } else if (key == "file") {
      ++sources;
      if (!readSized(baseFolder, value, roomWidth, roomHeight, &picture, error)) return false;
    } else if (key == "fill") {
      ++sources;
      char* end = nullptr;
      const long colour = std::strtol(value.c_str(), &end, 0);
      // strtol returns the limit of a long for a number beyond it, so the range check refuses
      // overflow without looking at errno.
      if (value.empty() || *end != 0 || colour < 0 || colour > 255) {
        *error = "'fill' needs a colour 0-255";
        return false;
      }
      picture.width = roomWidth;
      picture.height = roomHeight;
      picture.pixels.assign(static_cast<size_t>(roomWidth) * static_cast<size_t>(roomHeight),
                            static_cast<uint8_t>(colour));
    } else if (key == "zplane") {
      masks.emplace_back();
      if (!readSized(baseFolder, value, roomWidth, roomHeight, &masks.back(), error)) return false;
    } else {
      *error = "unknown room-image field '" + key + value + "'";
      return false;
    }
  }
  // This counts fields, not kinds: file= given twice is refused just like file= with fill=.
  if (sources != 1) {
    *error = "a room-image needs exactly one of file=<picture>, picture=<composed picture> or fill=<colour>";
    return false;
  }
  if (entriesGiven && composed.empty()) {
    *error = "colours= belongs to picture=";
    return false;
  }
  if (!composed.empty()) {
    if (palette == nullptr) {
      *error = "a room-image from picture= needs the room's palette 0 declared before it";
      return false;
    }
    // The transparent index -1 makes any pixel less than half opaque an error, as a background has
    // nothing behind it to show.
    if (!ComposeIndexedPicture(composed, roomWidth, roomHeight, *palette, entries, -1, &picture, error)) return false;
  }
  std::vector<uint8_t> image;
  if (!EncodeRoomImage(picture, masks, &image, error)) return false;
  // The header holds just the number of masks in two bytes, low byte first: two masks give 02 00.
  std::vector<uint8_t> header(2);
  qon::StoreLE16(header.data(), static_cast<uint16_t>(masks.size()));
  *rmimContents = block(vrask::format::kTagRMIH, header);
  const std::vector<uint8_t> im00 = block(vrask::format::kTagIM00, image);
  rmimContents->insert(rmimContents->end(), im00.begin(), im00.end());
  return true;
}

}  // namespace classic_builder
