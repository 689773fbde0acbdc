#pragma once
// Hand-made costume bytes for the costume tests.

#include <cstdint>
#include <vector>

#include "classic/graphics/costume.h"
#include "runtime/byte_order.h"

namespace vrask {
namespace costume_test {

// A one-room index with a walkable floor (y 100-140) for an actor in a
// costume, and a script block with nothing to run.
inline constexpr char kOneRoomIndex[] =
    "maxs variables=200 bit-variables=256 room-objects=20 arrays=20 verbs=30 flobjects=4 inventory=20\n"
    "maxs rooms=10 scripts=120 sounds=4 charsets=4 costumes=4 objects=100\n"
    "room 1 name=first disk=1 width=320 height=144\n"
    "charset 1 room=1 size=300\n"
    "walk-box room=1 box=0 ul=0,0 ur=0,0 lr=0,0 ll=0,0\n"
    "walk-box room=1 box=1 ul=10,100 ur=300,100 lr=300,140 ll=10,140\n";
inline constexpr char kNoScripts[] = "script 1 room=1\n  end_script\nend\n";

// One animation entry: a limb mask and, per limb in the mask, its bytes.
struct Anim {
  uint16_t mask = 0;
  std::vector<uint8_t> limbs;
};

// Costume data (without the chunk header) of the given format with
// animation entries 0..anims.size()-1 (an empty mask means no entry) and
// the command table after them.
inline std::vector<uint8_t> costumeData(uint8_t format, const std::vector<Anim>& anims, const std::vector<uint8_t>& commands) {
  const int colours = (format & 1) ? 32 : 16;
  std::vector<uint8_t> d(8 + colours + 2 + 32 + 2 * anims.size());
  d[6] = static_cast<uint8_t>(anims.size() - 1);
  d[7] = format;
  for (int i = 0; i < colours; ++i) d[8 + i] = static_cast<uint8_t>(0xA0 + i);
  const size_t animTable = 8 + colours + 2 + 32;
  for (size_t e = 0; e < anims.size(); ++e) {
    if (anims[e].mask == 0) continue;
    qon::StoreLE16(d.data() + animTable + 2 * e, static_cast<uint16_t>(d.size()));
    d.push_back(static_cast<uint8_t>(anims[e].mask));
    d.push_back(static_cast<uint8_t>(anims[e].mask >> 8));
    d.insert(d.end(), anims[e].limbs.begin(), anims[e].limbs.end());
  }
  qon::StoreLE16(d.data() + 8 + colours, static_cast<uint16_t>(d.size()));
  d.insert(d.end(), commands.begin(), commands.end());
  return d;
}

constexpr uint8_t kSound2 = 118;  // plays the actor's sound slot 2
constexpr uint8_t kMark = kCostumeMark;

// Frame 1 (entries 4-7) and frame 2 (entries 8-11) of limb 0 (and limb 1 in entry 4):
//   4: loop 0..3 = image 0, image 1, '|', image 2; limb 1 off
//   5: play once 4..5          6: loop of length 0 on 3       7: none
//   8: loop 6..7 = image 5, sound    9: 'y' (hide)   10: 'z' (show)   11: loop over marks only
inline std::vector<uint8_t> testCostume(uint8_t format = 0x58) {
  const std::vector<Anim> anims = {
      {}, {}, {}, {},
      {0xC000, {0, 0, 3, 0xFF, 0xFF}},
      {0x8000, {4, 0, 0x81}},
      {0x8000, {3, 0, 0}},
      {},
      {0x8000, {6, 0, 1}},
      {0x8000, {8, 0, 0}},
      {0x8000, {9, 0, 0}},
      {0x8000, {10, 0, 2}},
  };
  return costumeData(format, anims, {0, 1, kMark, 2, 3, 4, 5, kSound2, kCostumeHide, kCostumeShow, kMark, kMark, kMark});
}

// Points images 0-5 of limb 0 at one frame: width x height, relative x and
// y, no move, with the given pixel stream.
inline void addLimbZeroFrame(std::vector<uint8_t>* d, int width, int height, int relX, int relY,
                             const std::vector<uint8_t>& pixels) {
  const int colours = ((*d)[7] & 1) ? 32 : 16;
  const uint16_t table = static_cast<uint16_t>(d->size());
  qon::StoreLE16(d->data() + 8 + colours + 2, table);
  const uint16_t frame = static_cast<uint16_t>(table + 12);
  for (int image = 0; image < 6; ++image) {
    d->push_back(static_cast<uint8_t>(frame));
    d->push_back(static_cast<uint8_t>(frame >> 8));
  }
  for (int value : {width, height, relX, relY, 0, 0}) {
    d->push_back(static_cast<uint8_t>(value));
    d->push_back(static_cast<uint8_t>(value >> 8));
  }
  d->insert(d->end(), pixels.begin(), pixels.end());
}

}  // namespace costume_test
}  // namespace vrask
