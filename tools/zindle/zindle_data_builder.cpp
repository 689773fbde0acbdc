/*
 * Turns a parsed source into the bytes of an index and numbered data files, then writes them out
 * scrambled. BuildZindleData drives the work: it builds one record per room, costume, script and
 * sound, joins them into files while noting where each one starts, and makes the index last from
 * those notes. Records grow in a byte vector whose zeroed header fields are patched once the
 * offset they hold is known, so the field of an absent part simply stays 0. The first failure ends
 * the build with false and a message in the error string. WriteZindleData runs afterwards and is
 * the only step that scrambles.
 */
#include "tools/zindle/zindle_data_builder.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>

#include "runtime/byte_order.h"
#include "tools/zindle/run_encoder.h"
#include "zindle/zindle_format.h"

namespace zindle_builder {

// Sections: byte helpers, pictures, rooms, costumes, the index and the files.

namespace zf = zindle::fmt;

namespace {

// Overwrites two bytes already in the vector, low byte first, so the vector must reach at least to
// at + 1. Bits above the sixteenth are dropped: 640 (0x0280) becomes 0x80, 0x02.
void put16(std::vector<uint8_t>& out, size_t at, int value) {
  out[at] = static_cast<uint8_t>(value);
  out[at + 1] = static_cast<uint8_t>(value >> 8);
}

// Grows the vector by one word, low byte first. Negative values come out in two's complement, so
// -3 is stored as 0xFD, 0xFF.
void append16(std::vector<uint8_t>& out, int value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

std::string where(int line) { return "line " + std::to_string(line) + ": "; }

// The result points into the source's own map, so it stays valid only while the source does. An
// unknown name gives null, which the callers turn into an error that names the line.
const ArtPicture* artOf(const ZindleSource& source, const std::string& name) {
  auto found = source.art.find(name);
  return found == source.art.end() ? nullptr : &found->second;
}

// --- Pictures ---

// The room's pixels and foreground mask after its paint steps, row by row.
bool paintRoom(const ZindleSource& source, const SourceRoom& room, std::vector<uint8_t>* pixels,
               std::vector<uint8_t>* mask, std::string* error) {
  const int w = room.width;
  const int h = zf::kRoomRows;
  pixels->assign(static_cast<size_t>(w) * h, 0);
  mask->assign(static_cast<size_t>(w) * h, 0);
  // Pass 0 paints the colours and pass 1 the mask, through the same code. Later steps paint over
  // earlier ones, so the order of the steps in the source counts. In the mask pass a fill or a
  // rectangle can only set pixels, because its value is fixed at 1.
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<uint8_t>& target = pass == 0 ? *pixels : *mask;
    for (const PaintStep& step : pass == 0 ? room.paint : room.mask) {
      const uint8_t value = static_cast<uint8_t>(pass == 0 ? step.colour : 1);
      if (step.kind == PaintStep::kFill) {
        std::fill(target.begin(), target.end(), value);
      } else if (step.kind == PaintStep::kRect) {
        for (int y = step.y; y < step.y + step.height; ++y) {
          for (int x = step.x; x < step.x + step.width; ++x) {
            // A rectangle may hang over the room's edge, as it is clipped pixel by pixel: one with
            // x = -8 and width 16 paints columns 0 to 7.
            if (x >= 0 && x < w && y >= 0 && y < h) target[static_cast<size_t>(y) * w + x] = value;
          }
        }
      } else {
        const ArtPicture* art = artOf(source, step.art);
        if (!art) {
          *error = where(step.line) + "no art \"" + step.art + "\"";
          return false;
        }
        for (int y = 0; y < art->height; ++y) {
          for (int x = 0; x < art->width; ++x) {
            const int8_t p = art->pixels[static_cast<size_t>(y) * art->width + x];
            const int tx = step.x + x, ty = step.y + y;
            // A negative art pixel is see-through and leaves the target as it was. Colour 0 is
            // different: it is painted, and in the mask pass it clears what an earlier step had
            // set.
            if (p < 0 || tx < 0 || tx >= w || ty < 0 || ty >= h) continue;
            target[static_cast<size_t>(ty) * w + tx] = pass == 0 ? static_cast<uint8_t>(p) : (p != 0 ? 1 : 0);
          }
        }
      }
    }
  }
  return true;
}

// Pixels column by column for the colour runs.
std::vector<uint8_t> columnMajor(const std::vector<uint8_t>& rowMajor, int width, int height) {
  // In a room 320 pixels wide and 128 high, the pixel at x = 2, y = 5 moves from index 5 * 320 + 2
  // = 1602 to index 2 * 128 + 5 = 261. Runs encoded from this order therefore go down a pixel
  // column before moving right.
  std::vector<uint8_t> out(rowMajor.size());
  for (int x = 0; x < width; ++x) {
    for (int y = 0; y < height; ++y) out[static_cast<size_t>(x) * height + y] = rowMajor[static_cast<size_t>(y) * width + x];
  }
  return out;
}

// Mask bytes column of 8 pixels by column, one byte a row, bit 7 the left pixel.
std::vector<uint8_t> maskBytes(const std::vector<uint8_t>& bits, int width, int height) {
  std::vector<uint8_t> out;
  // The division drops any pixels past the last whole group of 8, so callers pass widths that are
  // multiples of 8. A room of 320 x 128 pixels gives 40 * 128 = 5120 bytes.
  for (int c = 0; c < width / 8; ++c) {
    for (int y = 0; y < height; ++y) {
      uint8_t byte = 0;
      for (int b = 0; b < 8; ++b) {
        // The leftmost pixel lands in bit 7 and the rightmost in bit 0, so a group with only its
        // two outer pixels set becomes 0x81.
        if (bits[static_cast<size_t>(y) * width + 8 * c + b]) byte |= static_cast<uint8_t>(0x80 >> b);
      }
      out.push_back(byte);
    }
  }
  return out;
}

// Builds an object's image: a word with the offset of the mask runs from the image's start, then
// the colour runs, then the mask runs. An object with neither picture nor fill succeeds with an
// empty image, even if it names a mask, and BuildRoomRecord then leaves its image offset at 0.
bool objectPicture(const ZindleSource& source, const SourceRoomObject& o, std::vector<uint8_t>* image,
                   std::string* error) {
  image->clear();
  if (o.picture.empty() && o.fill < 0) return true;
  const int w = o.width * 8;
  const int h = o.height * 8;
  // The fill colour matters only without a picture, since a picture replaces every pixel below and
  // turns its see-through ones into colour 0, not into the fill.
  std::vector<uint8_t> pixels(static_cast<size_t>(w) * h, static_cast<uint8_t>(o.fill < 0 ? 0 : o.fill & 15));
  std::vector<uint8_t> bits(static_cast<size_t>(w) * h, 0);
  if (!o.picture.empty()) {
    const ArtPicture* art = artOf(source, o.picture);
    // Art must match the object's size exactly because the loop below copies it by plain index,
    // without clipping. An unknown art name gets the same message as a wrong size.
    if (!art || art->width != w || art->height != h) {
      *error = where(o.line) + "object " + std::to_string(o.number) + ": its picture must be " + std::to_string(w) + " x " +
               std::to_string(h) + " pixels";
      return false;
    }
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = art->pixels[i] < 0 ? 0 : static_cast<uint8_t>(art->pixels[i]);
  }
  if (!o.mask.empty()) {
    const ArtPicture* art = artOf(source, o.mask);
    if (!art || art->width != w || art->height != h) {
      *error = where(o.line) + "object " + std::to_string(o.number) + ": its mask must be " + std::to_string(w) + " x " +
               std::to_string(h) + " pixels";
      return false;
    }
    // Only art pixels above 0 mask; colour 0 and see-through pixels both leave the bit clear.
    // Without mask art all bits stay 0, but the mask runs are still written.
    for (size_t i = 0; i < bits.size(); ++i) bits[i] = art->pixels[i] > 0 ? 1 : 0;
  }
  // The last argument of 0 allows runs that copy from the left at any pixel column but the first,
  // while a room's background passes 8 and is more restricted.
  const std::vector<uint8_t> colour = EncodeColourRuns(columnMajor(pixels, w, h), h, 0);
  const std::vector<uint8_t> mask = EncodeMaskRuns(maskBytes(bits, w, h));
  image->assign(zf::kImageColourStream, 0);
  // The colour runs start at a fixed place, so only the start of the mask runs needs storing: the
  // header's size plus the length of the colour runs.
  put16(*image, 0, zf::kImageColourStream + static_cast<int>(colour.size()));
  image->insert(image->end(), colour.begin(), colour.end());
  image->insert(image->end(), mask.begin(), mask.end());
  return true;
}

// --- Rooms ---

bool objectRecord(const SourceRoomObject& o, std::vector<uint8_t>* record, std::string* error) {
  // Lays out one object as header, verb table, name and code. The offsets kept in the header and
  // the verb table are single bytes counted from the record's start, which is why the name and
  // each piece of code must start by byte 255. The code itself may run on beyond that.
  const std::string at = where(o.line) + "object " + std::to_string(o.number) + ": ";
  if (o.number < 0 || o.number >= zf::kMaxObjects) {
    *error = at + "object numbers are 0-" + std::to_string(zf::kMaxObjects - 1);
    return false;
  }
  // The limits follow from the packing below: row shares its byte with a flag in bit 7, so it ends
  // at 127, while height and the walk row have five bits each and facing and preposition three.
  // Checking first keeps an oversized value from spilling into its neighbour's bits.
  if (o.column < 0 || o.column >= zf::kMaxColumns || o.row < 0 || o.row > 127 || o.width < 0 || o.width > 255 ||
      o.height < 0 || o.height > 31 || o.walkColumn < 0 || o.walkColumn > 255 || o.walkY < 0 || o.walkY % 4 != 0 ||
      o.walkY / 4 > 31 || o.facing < 0 || o.facing > 7 || o.preposition < 0 || o.preposition > 7 || o.parent < 0 ||
      o.parent > 255 || o.classes < 0 || o.classes > 255) {
    *error = at + "a field is outside what its record holds (walk y must be a multiple of 4 up to 124)";
    return false;
  }
  std::vector<uint8_t>& r = *record;
  r.assign(zf::kObjHeader, 0);
  put16(r, zf::kObjNumber, o.number);
  r[zf::kObjClass] = static_cast<uint8_t>(o.classes);
  r[zf::kObjColumn] = static_cast<uint8_t>(o.column);
  r[zf::kObjRow] = static_cast<uint8_t>(o.row | (o.parentState ? 0x80 : 0));
  r[zf::kObjWidth] = static_cast<uint8_t>(o.width);
  r[zf::kObjParent] = static_cast<uint8_t>(o.parent);
  r[zf::kObjWalkColumn] = static_cast<uint8_t>(o.walkColumn);
  // The walk position is stored in steps of 4 pixels in the low five bits: y = 12 with preposition
  // 3 gives 3 | 96 = 99.
  r[zf::kObjWalkRow] = static_cast<uint8_t>((o.walkY / 4) | (o.preposition << 5));
  r[zf::kObjFacingHeight] = static_cast<uint8_t>(o.facing | (o.height << 3));
  size_t verbCount = 0;
  for (const auto& group : o.verbs) verbCount += group.first.size();
  const size_t table = r.size();
  // Each verb takes two bytes, its number and its code offset, and the extra zero byte closes the
  // table. Two verbs thus need 2 * 2 + 1 = 5 bytes, and the name starts right after them.
  r.resize(r.size() + 2 * verbCount + 1, 0);
  const size_t nameAt = r.size();
  if (nameAt > 255) {
    *error = at + "its verb table leaves the name past byte 255";
    return false;
  }
  r[zf::kObjName] = static_cast<uint8_t>(nameAt);
  for (const char c : o.name) r.push_back(static_cast<uint8_t>(c));
  r.push_back(0);
  size_t entry = table;
  for (const auto& group : o.verbs) {
    const size_t codeAt = r.size();
    if (codeAt > 255) {
      *error = at + "code of verb " + std::to_string(group.first[0]) + " starts past byte 255 of its record";
      return false;
    }
    // Verbs of one group share a single copy of the code, so their entries hold the same offset.
    // The offset has to be taken before the code is appended.
    for (const int verb : group.first) {
      r[entry++] = static_cast<uint8_t>(verb);
      r[entry++] = static_cast<uint8_t>(codeAt);
    }
    r.insert(r.end(), group.second.begin(), group.second.end());
  }
  if (r.size() > 65535) {
    *error = at + "its record is larger than 65,535 bytes";
    return false;
  }
  // The size goes in last, once name and code are in place; until then the field holds 0.
  put16(r, zf::kObjSize, static_cast<int>(r.size()));
  return true;
}

}  // namespace

// Links work both ways, and a link that names a box outside 0 to count - 1 is ignored. Where two
// ways are equally short, the link listed first decides. A box reaches itself through itself, so
// entry [a][a] is a.
std::vector<std::vector<uint8_t>> BoxMatrix(int count, const std::vector<std::pair<int, int>>& links) {
  std::vector<std::vector<int>> next(count);
  for (const auto& link : links) {
    if (link.first < 0 || link.first >= count || link.second < 0 || link.second >= count) continue;
    next[link.first].push_back(link.second);
    next[link.second].push_back(link.first);
  }
  std::vector<std::vector<uint8_t>> matrix(count, std::vector<uint8_t>(count, 255));
  for (int from = 0; from < count; ++from) {
    // Breadth first from `from`: the first step on the way to every box.
    std::vector<int> first(count, -1);
    std::deque<int> queue;
    first[from] = from;
    queue.push_back(from);
    while (!queue.empty()) {
      const int at = queue.front();
      queue.pop_front();
      for (const int to : next[at]) {
        if (first[to] >= 0) continue;
        // A direct neighbour is its own first step, and a farther box inherits the step of the box
        // it was found from. With links 0-1 and 1-2, starting from 0, box 1 gets 1 and box 2 takes
        // over that 1. The same array marks visited boxes, so the first and shortest way found is
        // kept.
        first[to] = at == from ? to : first[at];
        queue.push_back(to);
      }
    }
    for (int to = 0; to < count; ++to) {
      if (first[to] >= 0) matrix[from][to] = static_cast<uint8_t>(first[to]);
    }
  }
  return matrix;
}

// Builds a complete room record: header, offset tables, load lists, walk boxes, entry and exit
// code, object records, object images, then the background's colour and mask runs. Small parts
// come first because some of their offsets have only a byte. On failure the record may be left
// half built, so callers must not use it.
bool BuildRoomRecord(const ZindleSource& source, const SourceRoom& room, std::vector<uint8_t>* record,
                     std::string* error) {
  const std::string at = where(room.line) + "room " + std::to_string(room.number) + ": ";
  if (room.width % 8 != 0 || room.width / 8 < zf::kViewColumns || room.width / 8 > zf::kMaxColumns) {
    *error = at + "the width must be a multiple of 8 from 320 to 1280 pixels (40 to 160 columns)";
    return false;
  }
  if (room.height != zf::kRoomRows) {
    *error = at + "the height must be 128 pixels";
    return false;
  }
  std::vector<const SourceRoomObject*> objects;
  for (const SourceRoomObject& o : source.roomObjects) {
    if (o.room == room.number) objects.push_back(&o);
  }
  const int n = static_cast<int>(objects.size());
  if (n > 255) {
    *error = at + "more than 255 objects";
    return false;
  }
  const int boxCount = static_cast<int>(room.boxes.size());
  // Row b of the matrix starts at b * boxCount, which must fit a byte. With 16 boxes the last row
  // starts at 15 * 16 = 240; with 17 it would be 16 * 17 = 272.
  if (boxCount > 16) {
    *error = at + "more than 16 walk boxes (the matrix's row starts are bytes)";
    return false;
  }
  std::vector<uint8_t>& r = *record;
  // Two tables of n words each come first, image offsets and then object offsets, both in the
  // order of the objects vector. With 3 objects, object 1 has its image offset at kRoomTables + 2
  // and its record offset at kRoomTables + 8. The sounds and scripts to load follow directly.
  r.assign(zf::kRoomTables + 4 * n, 0);
  for (const int sound : room.sounds) r.push_back(static_cast<uint8_t>(sound));
  for (const int script : room.scripts) r.push_back(static_cast<uint8_t>(script));
  if (room.sounds.size() > 255 || room.scripts.size() > 255) {
    *error = at + "more than 255 sounds or scripts to load";
    return false;
  }
  put16(r, zf::kRoomWidth, room.width);
  put16(r, zf::kRoomHeight, room.height);
  r[zf::kRoomObjectCount] = static_cast<uint8_t>(n);
  r[zf::kRoomSoundCount] = static_cast<uint8_t>(room.sounds.size());
  r[zf::kRoomScriptCount] = static_cast<uint8_t>(room.scripts.size());
  // Walk boxes, within the first 255 bytes (their offset is one byte).
  if (boxCount > 0) {
    if (r.size() > 255) {
      *error = at + "the walk boxes would start past byte 255 (too many objects or load-list entries before them)";
      return false;
    }
    r[zf::kRoomBoxes] = static_cast<uint8_t>(r.size());
    r.push_back(static_cast<uint8_t>(boxCount));
    for (const SourceBox& b : room.boxes) {
      // The order of this list is the stored layout of a box, one byte per field, so it has to
      // stay in step with the box constants in the format header.
      for (const int v : {b.top, b.bottom, b.topLeft, b.topRight, b.bottomLeft, b.bottomRight, b.depth, b.flags}) {
        if (v < 0 || v > 255) {
          *error = where(b.line) + "box fields are 0-255";
          return false;
        }
        r.push_back(static_cast<uint8_t>(v));
      }
    }
    // Row starts count from the matrix's first byte, so 3 boxes give 0, 3 and 6. The matrix rows
    // follow without gaps.
    for (int b = 0; b < boxCount; ++b) r.push_back(static_cast<uint8_t>(b * boxCount));
    for (const auto& row : BoxMatrix(boxCount, room.links)) r.insert(r.end(), row.begin(), row.end());
  }
  if (!room.entryCode.empty()) {
    put16(r, zf::kRoomEntryScript, static_cast<int>(r.size()));
    r.insert(r.end(), room.entryCode.begin(), room.entryCode.end());
  }
  if (!room.exitCode.empty()) {
    put16(r, zf::kRoomExitScript, static_cast<int>(r.size()));
    r.insert(r.end(), room.exitCode.begin(), room.exitCode.end());
  }
  for (int i = 0; i < n; ++i) {
    std::vector<uint8_t> object;
    if (!objectRecord(*objects[i], &object, error)) return false;
    put16(r, zf::kRoomTables + 2 * n + 2 * i, static_cast<int>(r.size()));
    r.insert(r.end(), object.begin(), object.end());
  }
  for (int i = 0; i < n; ++i) {
    std::vector<uint8_t> image;
    if (!objectPicture(source, *objects[i], &image, error)) return false;
    if (image.empty()) continue;
    put16(r, zf::kRoomTables + 2 * i, static_cast<int>(r.size()));
    r.insert(r.end(), image.begin(), image.end());
  }
  std::vector<uint8_t> pixels, bits;
  if (!paintRoom(source, room, &pixels, &bits, error)) return false;
  // With 8 as the last argument, no run copies from the left into the first pixel column of an
  // 8-pixel column, so a copy never reaches across such an edge.
  const std::vector<uint8_t> colour = EncodeColourRuns(columnMajor(pixels, room.width, zf::kRoomRows), zf::kRoomRows, 8);
  put16(r, zf::kRoomColourStream, static_cast<int>(r.size()));
  r.insert(r.end(), colour.begin(), colour.end());
  const std::vector<uint8_t> mask = EncodeMaskRuns(maskBytes(bits, room.width, zf::kRoomRows));
  put16(r, zf::kRoomMaskStream, static_cast<int>(r.size()));
  r.insert(r.end(), mask.begin(), mask.end());
  if (r.size() > static_cast<size_t>(zf::kMaxRecordSize)) {
    *error = at + "its record is " + std::to_string(r.size()) + " bytes, at most " + std::to_string(zf::kMaxRecordSize);
    return false;
  }
  if (r.size() - colour.size() - mask.size() > 65535) {
    *error = at + "an offset passes 65,535";
    return false;
  }
  put16(r, 0, static_cast<int>(r.size()));
  r[3] = static_cast<uint8_t>(room.number);
  return true;
}

// --- Costumes ---

bool BuildCostumeRecord(const ZindleSource& source, const SourceCostume& costume, std::vector<uint8_t>* record,
                        std::string* error) {
  // Lays out header with animation offsets, frame table, limb picture tables, pictures and
  // animation definitions, patching each offset as its part begins.
  const std::string at = where(costume.line) + "costume " + std::to_string(costume.number) + ": ";
  int highest = 0;
  for (const auto& entry : costume.animations) highest = std::max(highest, entry.first);
  if (highest > 247) {
    *error = at + "animations are 0-247 (248 to 251 are turn frames)";
    return false;
  }
  if (costume.remapToZero < 0 || costume.remapToZero > 15) {
    *error = at + "remap-to-zero is a colour code 0-15";
    return false;
  }
  std::vector<uint8_t>& r = *record;
  // The animation table runs from 0 to the highest number used, and gaps keep offset 0. With
  // animations 0 and 4 it has five words. A costume without animations still gets one empty entry.
  r.assign(zf::kCostAnimations + 2 * (highest + 1), 0);
  r[zf::kCostHighestAnimation] = static_cast<uint8_t>(highest);
  r[zf::kCostMark] = zf::kCostumeMark;
  r[zf::kCostRemapToZero] = static_cast<uint8_t>(costume.remapToZero);
  // Frame table: every position up to the last one named.
  const int positions = costume.frames.empty() ? 1 : costume.frames.rbegin()->first + 1;
  put16(r, zf::kCostFrameTable, static_cast<int>(r.size()));
  for (int p = 0; p < positions; ++p) {
    // Positions nobody named are stored as 0: frames at 0 and 3 alone make a table of four bytes.
    auto found = costume.frames.find(p);
    r.push_back(found == costume.frames.end() ? 0 : found->second);
  }
  // Limb picture tables, then the pictures.
  std::map<int, std::map<int, const SourceLimbPicture*>> byLimb;
  for (const SourceLimbPicture& p : costume.pictures) {
    if (p.limb < 0 || p.limb >= zf::kLimbs || p.index < 0 || p.index > 127) {
      *error = where(p.line) + "limbs are 0-15 and picture indices 0-127";
      return false;
    }
    // A second picture for the same limb and index replaces the first here, and the replaced one
    // is never written.
    byLimb[p.limb][p.index] = &p;
  }
  // Picture offsets are unknown while the limb tables are laid out, so each picture's table
  // position is kept here and filled in below. The map is sorted by address, so pictures are not
  // stored in limb order.
  std::map<const SourceLimbPicture*, size_t> slots;
  for (const auto& [limb, pictures] : byLimb) {
    put16(r, zf::kCostLimbTables + 2 * limb, static_cast<int>(r.size()));
    const int count = pictures.rbegin()->first + 1;
    for (int i = 0; i < count; ++i) {
      auto found = pictures.find(i);
      if (found != pictures.end()) slots[found->second] = r.size();
      append16(r, 0);
    }
  }
  for (const auto& [picture, slot] : slots) {
    const ArtPicture* art = artOf(source, picture->art);
    if (!art) {
      *error = where(picture->line) + "no art \"" + picture->art + "\"";
      return false;
    }
    if (r.size() > 65535) {
      *error = at + "a picture starts past byte 65,535";
      return false;
    }
    put16(r, slot, static_cast<int>(r.size()));
    append16(r, art->width);
    append16(r, art->height);
    // The bias is added to both coordinates before they are stored, so a reader has to subtract it
    // again. The move values go in without one.
    append16(r, picture->x + zf::kLimbXBias);
    append16(r, picture->y + zf::kLimbYBias);
    append16(r, picture->moveX);
    append16(r, picture->moveY);
    std::vector<uint8_t> codes;
    for (int x = 0; x < art->width; ++x) {
      for (int y = 0; y < art->height; ++y) {
        const int8_t p = art->pixels[static_cast<size_t>(y) * art->width + x];
        // See-through pixels and colour 0 both become code 0, so a limb picture cannot tell them
        // apart.
        codes.push_back(p < 0 ? 0 : static_cast<uint8_t>(p));
      }
    }
    const std::vector<uint8_t> runs = EncodeLimbRuns(codes);
    r.insert(r.end(), runs.begin(), runs.end());
  }
  // Animation definitions.
  for (const auto& [animation, limbs] : costume.animations) {
    put16(r, zf::kCostAnimations + 2 * animation, static_cast<int>(r.size()));
    uint16_t mask = 0;
    std::map<int, const SourceLimbStart*> ordered;
    for (const SourceLimbStart& l : limbs) {
      if (l.limb < 0 || l.limb >= zf::kLimbs || l.start < 0 || l.start > 127 || l.length < 0 || l.length > 127) {
        *error = at + "animation " + std::to_string(animation) + ": limbs 0-15, starts and lengths 0-127";
        return false;
      }
      // Bit 15 stands for limb 0 and bit 0 for limb 15. An animation that moves limbs 0 and 3 has
      // the mask 0x8000 | 0x1000 = 0x9000.
      mask = static_cast<uint16_t>(mask | (0x8000u >> l.limb));
      ordered[l.limb] = &l;
    }
    append16(r, mask);
    // The entries carry no limb number, so they must follow the mask's bits from high to low,
    // which the sorted map ensures. A stopped limb takes one byte, 255, and other limbs two.
    // Starts end at 127, so none can be mistaken for that 255.
    for (const auto& [limb, l] : ordered) {
      if (l->stop) {
        r.push_back(255);
      } else {
        r.push_back(static_cast<uint8_t>(l->start));
        r.push_back(static_cast<uint8_t>(l->length | (l->once ? 0x80 : 0)));
      }
    }
  }
  if (r.size() > static_cast<size_t>(zf::kMaxRecordSize)) {
    *error = at + "its record is larger than " + std::to_string(zf::kMaxRecordSize) + " bytes";
    return false;
  }
  put16(r, 0, static_cast<int>(r.size()));
  r[3] = static_cast<uint8_t>(costume.number);
  return true;
}

// --- The index and the files ---

bool BuildZindleData(const ZindleSource& source, ZindleData* data, std::string* error) {
  data->files.clear();
  // Resources by data file, after the room of that number.
  struct Placed {
    int kind;  // 0 costume, 1 script, 2 sound
    int number;
    std::vector<uint8_t> record;
  };
  std::map<int, std::vector<uint8_t>> rooms;
  std::map<int, std::vector<Placed>> resources;
  int highestRoom = 0;
  for (const SourceRoom& room : source.rooms) {
    if (room.number < 1 || room.number > zf::kMaxRoom) {
      *error = where(room.line) + "rooms are 1-" + std::to_string(zf::kMaxRoom);
      return false;
    }
    // The index stores a disk as one character from '0' to '9', so it has to be a single digit.
    if (room.disk < 0 || room.disk > 9) {
      *error = where(room.line) + "disks are 0-9";
      return false;
    }
    if (!BuildRoomRecord(source, room, &rooms[room.number], error)) return false;
    highestRoom = std::max(highestRoom, room.number);
  }
  for (const SourceRoomObject& o : source.roomObjects) {
    if (!std::any_of(source.rooms.begin(), source.rooms.end(), [&](const SourceRoom& r) { return r.number == o.room; })) {
      *error = where(o.line) + "object in an undefined room";
      return false;
    }
  }
  // Queues a finished record for its data file. Its offset is not known yet; it is settled when
  // the files are joined below.
  auto place = [&](int kind, int number, int file, int line, std::vector<uint8_t> record) {
    if (file < 1 || file > zf::kMaxDataFile) {
      *error = where(line) + "data files are 1-" + std::to_string(zf::kMaxDataFile);
      return false;
    }
    resources[file].push_back(Placed{kind, number, std::move(record)});
    return true;
  };
  // Scripts count from 0, so -1 makes their table empty when there are none. Costumes and sounds
  // count from 1, and their tables always have an unused entry 0.
  int highestCostume = 0, highestScript = -1, highestSound = 0;
  for (const SourceCostume& costume : source.costumes) {
    if (costume.number < 1 || costume.number > zf::kMaxCostume) {
      *error = where(costume.line) + "costumes are 1-" + std::to_string(zf::kMaxCostume);
      return false;
    }
    std::vector<uint8_t> record;
    if (!BuildCostumeRecord(source, costume, &record, error) || !place(0, costume.number, costume.file, costume.line, record)) {
      return false;
    }
    highestCostume = std::max(highestCostume, costume.number);
  }
  // Scripts and sounds differ only in their number range: both are raw data behind a record header
  // with the size in bytes 0 and 1 and the number in byte 3.
  auto plain = [&](const SourceResource& res, int kind, int low, int high, const char* what) {
    if (res.number < low || res.number > high) {
      *error = where(res.line) + what + " are " + std::to_string(low) + "-" + std::to_string(high);
      return false;
    }
    if (res.data.size() + zf::kRecordHeader > static_cast<size_t>(zf::kMaxRecordSize)) {
      *error = where(res.line) + "record larger than " + std::to_string(zf::kMaxRecordSize) + " bytes";
      return false;
    }
    std::vector<uint8_t> record(zf::kRecordHeader, 0);
    record.insert(record.end(), res.data.begin(), res.data.end());
    put16(record, 0, static_cast<int>(record.size()));
    record[3] = static_cast<uint8_t>(res.number);
    return place(kind, res.number, res.file, res.line, record);
  };
  for (const SourceResource& script : source.scripts) {
    if (!plain(script, 1, 0, zf::kScripts - 1, "scripts")) return false;
    highestScript = std::max(highestScript, script.number);
  }
  for (const SourceResource& sound : source.sounds) {
    if (!plain(sound, 2, 1, zf::kSounds - 1, "sounds")) return false;
    highestSound = std::max(highestSound, sound.number);
  }
  // Data files: the room of that number at offset 0, then the resources.
  std::vector<uint8_t> costumeFile(highestCostume + 1, 0), scriptFile(highestScript + 1, 0), soundFile(highestSound + 1, 0);
  std::vector<int> costumeOffset(highestCostume + 1, 0), scriptOffset(highestScript + 1, 0), soundOffset(highestSound + 1, 0);
  std::map<int, bool> used;
  for (const auto& entry : rooms) used[entry.first] = true;
  for (const auto& entry : resources) used[entry.first] = true;
  // Going through the numbers of both maps gives a file to a room without resources and to
  // resources without a room; in the latter case the first resource starts at offset 0.
  for (const auto& [file, unused] : used) {
    std::vector<uint8_t>& bytes = data->files[file];
    if (rooms.count(file)) bytes = rooms[file];
    for (const Placed& p : resources[file]) {
      // Only a resource's start has to fit the index's 16-bit offset, so the last one may extend
      // past 65,535.
      if (bytes.size() > 65535) {
        *error = "data file " + std::to_string(file) + ": a resource would start past byte 65,535";
        return false;
      }
      const int offset = static_cast<int>(bytes.size());
      if (p.kind == 0) {
        costumeFile[p.number] = static_cast<uint8_t>(file);
        costumeOffset[p.number] = offset;
      } else if (p.kind == 1) {
        scriptFile[p.number] = static_cast<uint8_t>(file);
        scriptOffset[p.number] = offset;
      } else {
        soundFile[p.number] = static_cast<uint8_t>(file);
        soundOffset[p.number] = offset;
      }
      bytes.insert(bytes.end(), p.record.begin(), p.record.end());
    }
  }
  // The index.
  int objects = source.objectCount;
  // The count covers the highest object number in use even if the source declares fewer: a
  // declared 5 with an object 9 gives 10.
  for (const SourceObjectFlags& o : source.objects) objects = std::max(objects, o.number + 1);
  for (const SourceRoomObject& o : source.roomObjects) objects = std::max(objects, o.number + 1);
  if (objects > zf::kMaxObjects) {
    *error = "index: " + std::to_string(objects) + " objects, at most " + std::to_string(zf::kMaxObjects);
    return false;
  }
  std::vector<uint8_t> flags(objects, 0);
  for (const SourceObjectFlags& o : source.objects) {
    if (o.number < 0) {
      *error = where(o.line) + "object numbers are 0 or more";
      return false;
    }
    flags[o.number] = o.flags;
  }
  // Data files are numbered from 1, so entry 0 is free for the index.
  std::vector<uint8_t>& index = data->files[0];
  index.clear();
  append16(index, 0);
  append16(index, objects);
  index.insert(index.end(), flags.begin(), flags.end());
  const int roomEntries = highestRoom + 1;
  index.push_back(static_cast<uint8_t>(roomEntries));
  for (int r = 0; r < roomEntries; ++r) {
    int disk = 0;
    for (const SourceRoom& room : source.rooms) {
      if (room.number == r) disk = room.disk;
    }
    index.push_back(static_cast<uint8_t>('0' + disk));
  }
  // Room offsets are all 0 because a room's record opens the data file of its own number.
  for (int r = 0; r < roomEntries; ++r) append16(index, 0);
  // Writes a count byte, then a file number per entry, then an offset per entry. Four costume
  // entries take 1 + 4 + 8 = 13 bytes. File number 0 marks a number nothing was placed under.
  auto table = [&](const std::vector<uint8_t>& files, const std::vector<int>& offsets) {
    index.push_back(static_cast<uint8_t>(files.size()));
    index.insert(index.end(), files.begin(), files.end());
    for (const int offset : offsets) append16(index, offset);
  };
  table(costumeFile, costumeOffset);
  table(scriptFile, scriptOffset);
  table(soundFile, soundOffset);
  return true;
}

std::string ZindleFileName(int n) {
  char name[32];
  std::snprintf(name, sizeof(name), "zindle/%02d.lfl", n);
  return name;
}

bool WriteZindleData(const ZindleData& data, const std::string& folder, std::string* error) {
  std::error_code failed;
  std::filesystem::create_directories(std::filesystem::path(folder) / "zindle", failed);
  if (failed) {
    *error = "cannot make " + folder + "/zindle";
    return false;
  }
  for (const auto& [number, bytes] : data.files) {
    std::vector<uint8_t> scrambled(bytes);
    // The key is applied to a copy, so the caller's data stays readable. Applying the same XOR
    // again restores the bytes.
    for (uint8_t& b : scrambled) b ^= zf::kDataKey;
    const std::string path = folder + "/" + ZindleFileName(number);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(scrambled.data()), static_cast<std::streamsize>(scrambled.size()));
    if (!file) {
      *error = "cannot write " + path;
      return false;
    }
  }
  return true;
}

}  // namespace zindle_builder
