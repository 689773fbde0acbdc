/*
 * Builds a binary costume from its line-based source, and prints such a binary as text. Writing
 * goes in three stages: the lines fill the Source structs, with the atlas images loaded and
 * compressed on the way; frames are then checked against the pictures they name; last, a
 * blob::Writer lays out the records. The dump validates the bytes before it reads them. Its text
 * is for reading and not a source to feed back, as atlases appear by size and not by file.
 */
#include "tools/remaster/costume_writer.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "scene/blob_checker.h"
#include "scene/costume_data.h"
#include "scene/costume_format.h"
#include "tools/assets/dxt_file.h"
#include "tools/assets/png_file.h"
#include "tools/remaster/blob_writer.h"
#include "tools/remaster/source_lines.h"

using namespace costume_format;

namespace {

struct SourceAtlas {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> dxt;
};
// The atlas is a position in the list of the picture's own limb, so the same number means another
// image under another limb.
struct SourcePicture {
  uint32_t atlas = 0;
  int32_t x = 0, y = 0, width = 0, height = 0;
};
// The number is independent of the limb's position in the costume: a source may declare just limbs
// 0 and 3.
struct SourceLimb {
  uint32_t number = 0;
  std::vector<SourceAtlas> atlases;
  std::vector<SourcePicture> pictures;
};
// The picture is a position in the list of the limb that the enclosing track names.
struct SourceFrame {
  uint32_t picture = 0;
  int32_t x = 0, y = 0;
};
// Refers to the limb by its number, not by its position in the list.
struct SourceTrack {
  uint32_t limb = 0;
  std::vector<SourceFrame> frames;
};
// The directions are a bit mask, one bit per facing: 6 covers facings 1 and 2.
struct SourceGroup {
  uint32_t animation = 0, directions = 0;
  std::vector<SourceTrack> tracks;
};
// The initial values are what a source gets when it leaves a statement out: scale 1 by 1 and no
// shadow. The shadow flag is separate from the name because a shadow may have none.
struct SourceCostume {
  std::string name;
  float scaleX = 1, scaleY = 1;
  bool shadow = false;
  std::string shadowName;
  std::vector<SourceLimb> limbs;
  std::vector<SourceGroup> groups;
};

// False only when the file cannot be opened; an empty file gives true and no bytes.
bool ReadFile(const std::string& path, std::vector<uint8_t>* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

}  // namespace

// Statements attach to the latest open parent: atlas and picture to the last limb, track to the
// last group, frame to the last track of that group. The order of the lines alone carries this
// nesting; indentation is not looked at.
bool WriteCostumeFromSource(const std::string& source, const std::string& folder, std::vector<uint8_t>* out,
                            std::string* error) {
  SourceCostume costume;
  uint32_t number = 0;
  // Captures number by reference, so each message names the line the loop has reached at that
  // moment.
  auto fail = [&](const std::string& what) {
    if (error != nullptr) *error = "costume source line " + std::to_string(number) + ": " + what;
    return false;
  };
  std::vector<SourceLine> lines;
  std::string why;
  if (!SplitSourceLines(source, &lines, &why)) {
    if (error != nullptr) *error = "costume source " + why;
    return false;
  }
  for (const SourceLine& line : lines) {
    number = static_cast<uint32_t>(line.number);
    const std::vector<std::string>& w = line.words;
    // Relies on the splitter returning no line without words.
    const std::string& word = w[0];
    size_t words = 1;  // words the statement takes, itself included
    if (word == "costume") {
      if (w.size() < 2) return fail("costume needs a name");
      costume.name = w[1];
      words = 2;
    } else if (word == "scale") {
      // The count is tested first, so the words are there when they are parsed. Placements are
      // later divided by the scale, hence zero is refused along with negative values.
      if (w.size() < 3 || !ParseF32(w[1], &costume.scaleX) || !ParseF32(w[2], &costume.scaleY) || costume.scaleX <= 0 ||
          costume.scaleY <= 0) {
        return fail("scale needs two positive numbers");
      }
      words = 3;
    } else if (word == "shadow") {
      costume.shadow = true;
      if (w.size() > 1) costume.shadowName = w[1];
      // Two is the most it may take; the name is optional, and the check after the chain looks
      // only for surplus words.
      words = 2;
    } else if (word == "limb") {
      SourceLimb limb;
      if (w.size() < 2 || !ParseU32(w[1], &limb.number) || limb.number > kMaxLimb) return fail("limb needs a number from 0 to 15");
      costume.limbs.push_back(limb);
      words = 2;
    } else if (word == "atlas") {
      if (costume.limbs.empty()) return fail("atlas outside a limb");
      if (w.size() < 2) return fail("atlas needs a PNG file");
      const std::string& path = w[1];
      std::vector<uint8_t> png;
      if (!ReadFile(folder + "/" + path, &png)) return fail("cannot read " + path);
      Assets::AssetImage image;
      if (!Assets::DecodePng(png, image, why)) return fail(path + ": " + why);
      SourceAtlas atlas;
      atlas.width = image.width;
      atlas.height = image.height;
      if (!Assets::EncodeDxt(image, Assets::DxtOptions{}, atlas.dxt, why)) return fail(path + ": " + why);
      // Stored only after decoding and compression have both succeeded. The position it gets here
      // is the number that picture lines use.
      costume.limbs.back().atlases.push_back(std::move(atlas));
      words = 2;
    } else if (word == "picture") {
      SourcePicture picture;
      if (costume.limbs.empty()) return fail("picture outside a limb");
      if (w.size() < 6 || !ParseU32(w[1], &picture.atlas) || !ParseI32(w[2], &picture.x) || !ParseI32(w[3], &picture.y) ||
          !ParseI32(w[4], &picture.width) || !ParseI32(w[5], &picture.height)) {
        return fail("picture needs atlas x y width height");
      }
      // Tested on the spot, so an atlas line has to come before the pictures that use it.
      if (picture.atlas >= costume.limbs.back().atlases.size()) return fail("picture names an atlas the limb lacks");
      costume.limbs.back().pictures.push_back(picture);
      words = 6;
    } else if (word == "group") {
      SourceGroup group;
      if (w.size() < 3 || !ParseU32(w[1], &group.animation) || !ParseU32(w[2], &group.directions)) {
        return fail("group needs an animation number and a direction mask");
      }
      costume.groups.push_back(group);
      words = 3;
    } else if (word == "track") {
      SourceTrack track;
      if (costume.groups.empty()) return fail("track outside a group");
      if (w.size() < 2 || !ParseU32(w[1], &track.limb) || track.limb > kMaxLimb) return fail("track needs a limb from 0 to 15");
      costume.groups.back().tracks.push_back(track);
      words = 2;
    } else if (word == "frame") {
      SourceFrame frame;
      // The order of the two tests matters, as back() on an empty vector is undefined.
      if (costume.groups.empty() || costume.groups.back().tracks.empty()) return fail("frame outside a track");
      if (w.size() < 4 || !ParseU32(w[1], &frame.picture) || !ParseI32(w[2], &frame.x) || !ParseI32(w[3], &frame.y)) {
        return fail("frame needs picture x y");
      }
      costume.groups.back().tracks.back().frames.push_back(frame);
      words = 4;
    } else {
      return fail("unknown word \"" + word + "\"");
    }
    // The first surplus word is named: "costume a b" is refused for its "b".
    if (w.size() > words) return fail("unexpected \"" + w[words] + "\"");
  }
  // Frames index the pictures of their limb's (first) record.
  for (const SourceGroup& group : costume.groups) {
    for (const SourceTrack& track : group.tracks) {
      for (const SourceLimb& limb : costume.limbs) {
        if (limb.number != track.limb) continue;
        for (const SourceFrame& frame : track.frames) {
          if (frame.picture >= limb.pictures.size()) {
            number = 0;
            return fail("a frame of limb " + std::to_string(track.limb) + " names picture " + std::to_string(frame.picture) +
                        " of " + std::to_string(limb.pictures.size()));
          }
        }
        // Later records with the same number are ignored.
        break;
      }
    }
  }

  blob::Writer w;
  // Record, Array and Follow hand back positions as plain numbers, to which the field offsets are
  // added. This one is needed again for the groups and the shadow, after the limbs have been
  // written.
  const uint32_t header = w.Record(kHeaderBytes);
  w.Text(header + kHeaderName, costume.name);
  w.F32(header + kHeaderScaleX, costume.scaleX);
  w.F32(header + kHeaderScaleY, costume.scaleY);
  const uint32_t limbs = w.Array(header + kHeaderLimbs, static_cast<uint32_t>(costume.limbs.size()), kLimbBytes);
  for (size_t l = 0; l < costume.limbs.size(); ++l) {
    const SourceLimb& limb = costume.limbs[l];
    // The stride goes by list position, not by limb number: with limbs 0 and 3, the record of limb
    // 3 is at limbs + kLimbBytes.
    const uint32_t at = limbs + static_cast<uint32_t>(l) * kLimbBytes;
    w.U32(at + kLimbNumber, limb.number);
    const uint32_t atlases = w.Array(at + kLimbAtlases, static_cast<uint32_t>(limb.atlases.size()), kAtlasBytes);
    const uint32_t pictures = w.Array(at + kLimbPictures, static_cast<uint32_t>(limb.pictures.size()), kPictureBytes);
    for (size_t p = 0; p < limb.pictures.size(); ++p) {
      const uint32_t pa = pictures + static_cast<uint32_t>(p) * kPictureBytes;
      w.U32(pa + kPictureAtlas, limb.pictures[p].atlas);
      w.I32(pa + kPictureX, limb.pictures[p].x);
      w.I32(pa + kPictureY, limb.pictures[p].y);
      w.I32(pa + kPictureWidth, limb.pictures[p].width);
      w.I32(pa + kPictureHeight, limb.pictures[p].height);
    }
    for (size_t a = 0; a < limb.atlases.size(); ++a) {
      const uint32_t aa = atlases + static_cast<uint32_t>(a) * kAtlasBytes;
      w.U32(aa + kAtlasWidth, limb.atlases[a].width);
      w.U32(aa + kAtlasHeight, limb.atlases[a].height);
      // This call accounts for both the size and the image; no other line here fills in the
      // atlas's image field.
      w.Bytes(aa + kAtlasSize, limb.atlases[a].dxt);
    }
  }
  const uint32_t groups = w.Array(header + kHeaderGroups, static_cast<uint32_t>(costume.groups.size()), kGroupBytes);
  for (size_t g = 0; g < costume.groups.size(); ++g) {
    const SourceGroup& group = costume.groups[g];
    const uint32_t at = groups + static_cast<uint32_t>(g) * kGroupBytes;
    w.U32(at + kGroupAnimation, group.animation);
    w.U32(at + kGroupDirections, group.directions);
    const uint32_t tracks = w.Array(at + kGroupTracks, static_cast<uint32_t>(group.tracks.size()), kTrackBytes);
    for (size_t t = 0; t < group.tracks.size(); ++t) {
      const SourceTrack& track = group.tracks[t];
      const uint32_t ta = tracks + static_cast<uint32_t>(t) * kTrackBytes;
      w.U32(ta + kTrackLimb, track.limb);
      const uint32_t frames = w.Array(ta + kTrackFrames, static_cast<uint32_t>(track.frames.size()), kFrameBytes);
      for (size_t f = 0; f < track.frames.size(); ++f) {
        const uint32_t fa = frames + static_cast<uint32_t>(f) * kFrameBytes;
        w.U32(fa + kFramePicture, track.frames[f].picture);
        w.I32(fa + kFrameX, track.frames[f].x);
        w.I32(fa + kFrameY, track.frames[f].y);
      }
      // The pair list holds only its end mark.
      const uint32_t pairs = w.Follow(ta + kTrackPairs, kPairBytes);
      // Needed even with no pairs before it, because validation refuses a list that does not meet
      // its -1.
      w.U32(pairs, kPairListEnd);
    }
  }
  // Without a shadow statement the header field is left unset, and the reader sees a null
  // reference. A bare "shadow" writes a record without a name.
  if (costume.shadow) {
    const uint32_t shadow = w.Follow(header + kHeaderShadow, kShadowBytes);
    if (!costume.shadowName.empty()) w.Text(shadow + kShadowName, costume.shadowName);
  }
  *out = w.Take();
  return true;
}

bool DumpCostume(const std::vector<uint8_t>& bytes, const char* file, std::string* text, std::string* error) {
  blob::Checker checker(bytes.data(), static_cast<uint32_t>(bytes.size()), file);
  // Must come before any reading, since the accessors below follow counts and offsets stored in
  // the file.
  if (!ValidateCostumeData(checker)) {
    if (error != nullptr) *error = checker.Error();
    return false;
  }
  const CostumeData data(bytes.data(), static_cast<uint32_t>(bytes.size()));
  std::ostringstream out;
  out << "costume " << data.GetName() << "\nscale " << data.GetScaleX() << " " << data.GetScaleY() << "\n";
  const blob::Ref shadow = data.GetShadow();
  // A missing name prints as nothing, but the blank after the word remains.
  if (!shadow.IsNull()) out << "shadow " << shadow.TextOr(kShadowName, "") << "\n";
  for (uint32_t l = 0; l < data.GetLimbCount(); ++l) {
    const blob::Ref limb = data.GetLimb(l);
    out << "limb " << limb.U32(kLimbNumber) << "\n";
    for (uint32_t a = 0; a < limb.Count(kLimbAtlases); ++a) {
      const blob::Ref atlas = limb.Element(kLimbAtlases, kAtlasBytes, a);
      // The size in bytes is that of the compressed image, not of the PNG it came from.
      out << "  atlas " << atlas.U32(kAtlasWidth) << "x" << atlas.U32(kAtlasHeight) << ", " << atlas.U32(kAtlasSize)
          << " bytes\n";
    }
    for (uint32_t p = 0; p < limb.Count(kLimbPictures); ++p) {
      const blob::Ref picture = limb.Element(kLimbPictures, kPictureBytes, p);
      out << "  picture " << picture.U32(kPictureAtlas) << " " << picture.I32(kPictureX) << " " << picture.I32(kPictureY)
          << " " << picture.I32(kPictureWidth) << " " << picture.I32(kPictureHeight) << "\n";
    }
  }
  for (uint32_t g = 0; g < data.GetGroupCount(); ++g) {
    const blob::Ref group = data.GetGroup(g);
    out << "group " << group.U32(kGroupAnimation) << " " << group.U32(kGroupDirections) << "\n";
    for (uint32_t t = 0; t < group.Count(kGroupTracks); ++t) {
      const blob::Ref track = group.Element(kGroupTracks, kTrackBytes, t);
      // The pair list is left out of the dump.
      out << "  track " << track.U32(kTrackLimb) << "\n";
      for (uint32_t f = 0; f < track.Count(kTrackFrames); ++f) {
        const blob::Ref frame = track.Element(kTrackFrames, kFrameBytes, f);
        out << "    frame " << frame.U32(kFramePicture) << " " << frame.I32(kFrameX) << " " << frame.I32(kFrameY) << "\n";
      }
    }
  }
  *text = out.str();
  return true;
}
