/*
 * Turns a room source text into the binary room data file in two steps that meet in a RoomSource.
 * The parser takes one split line at a time and fills the RoomSource in place. Statements that
 * belong to an earlier one, such as a part of a picture or a layer of an image, find their owner
 * through two pointers that the owner's line set, so line order matters. The writer then walks the
 * finished RoomSource, laying out each array of records before it fills them and the arrays nested
 * below them.
 */
#include "tools/remaster/room_source.h"

#include <cstring>

#include "runtime/byte_order.h"
#include "runtime/hash_name.h"
#include "scene/room_data_format.h"
#include "scene/room_node_types.h"
#include "tools/remaster/blob_writer.h"
#include "tools/remaster/condition_assembler.h"
#include "tools/remaster/source_lines.h"

using namespace room_data;

namespace {

// A node word "hash:<name>" is the name hash of <name>, as frame lists are found.
constexpr const char* kHashWordPrefix = "hash:";

// --- Parsing ---

class Parser {
 public:
  // Both pointers are kept and used without a null test, so they must be valid for as long as
  // lines are fed in.
  Parser(RoomSource* room, std::string* error) : room_(room), error_(error) {}

  // Needs a line with at least one word, which SplitSourceLines ensures. The checks in each branch
  // are chained with &&, so the first one that fails ends the statement. The caller stops at the
  // first false, and a half-filled record is left behind only in a room already reported as
  // failed.
  bool Line(const SourceLine& line) {
    line_ = &line;
    const std::string& k = line.words[0];
    if (k == "room") return Count(3) && U32(1, &room_->number) && Text(2, &room_->name);
    if (k == "header-words") return Count(3) && U32(1, &room_->headerWord8) && U32(2, &room_->headerWord12);
    if (k == "picture") return Count(3) && F32(1, &room_->pictureWidth) && F32(2, &room_->pictureHeight);
    if (k == "classic") return Count(3) && I32(1, &room_->classicWidth) && I32(2, &room_->classicHeight);
    if (k == "display-kind") return Count(2) && U32(1, &room_->displayKind);
    // No Count is needed here: Compound checks the length itself and makes the background the
    // target of the part lines that follow.
    if (k == "background") return Compound(&room_->background, 1);
    if (k == "layer") {
      // The layer is appended before its words are read, because Compound must point compound_ at
      // the layer's place in the vector. Growing the vector may move older layers, but compound_
      // is set anew by this same statement.
      room_->layers.emplace_back();
      return Count(4) && U32(1, &room_->layers.back().key) && Compound(&room_->layers.back().picture, 2);
    }
    if (k == "part") return Part();
    if (k == "object") {
      room_->objects.emplace_back();
      // With both pointers dropped, a part or image-layer line directly after an object line fails
      // instead of attaching to the picture or image before it.
      image_ = nullptr;
      compound_ = nullptr;
      return Count(2) && U32(1, &room_->objects.back().object);
    }
    if (k == "image") return Image();
    if (k == "image-layer") return ImageLayer();
    if (k == "named-picture") {
      room_->namedPictures.emplace_back();
      return Count(4) && Text(1, &room_->namedPictures.back().name) &&
             Compound(&room_->namedPictures.back().picture, 2);
    }
    if (k == "frames") {
      room_->frameLists.emplace_back();
      // A part line is refused until a compound frame of this new list has set the pointer again.
      compound_ = nullptr;
      return Count(2) && Text(1, &room_->frameLists.back().name);
    }
    if (k == "frame") return Frame();
    if (k == "node") return Node();
    if (k == "program") {
      room_->programs.emplace_back();
      std::string why;
      // The assembler gets the text after the keyword, not the split words, so the brackets and
      // blanks of the condition reach it as written.
      if (!AssembleCondition(line.rest, &room_->programs.back(), &why)) return Fail(why);
      return true;
    }
    return Fail("unknown statement \"" + k + "\"");
  }

 private:
  // Returns false in every case, so a caller can report and leave in one return. It reads line_,
  // which Line sets before anything can fail.
  bool Fail(const std::string& what) {
    *error_ = "line " + std::to_string(line_->number) + ": " + what;
    return false;
  }
  // n counts the keyword too: a room line needs 3 words, and the message says "room takes 2
  // values". It has to run before the field readers below, since they index the words without a
  // bounds check.
  bool Count(size_t n) {
    return line_->words.size() == n ? true : Fail(line_->words[0] + " takes " + std::to_string(n - 1) + " values");
  }
  bool Text(size_t i, std::string* out) {
    *out = line_->words[i];
    return true;
  }
  bool U32(size_t i, uint32_t* out) { return ParseU32(line_->words[i], out) ? true : Fail("bad number " + line_->words[i]); }
  bool I32(size_t i, int32_t* out) { return ParseI32(line_->words[i], out) ? true : Fail("bad number " + line_->words[i]); }
  bool F32(size_t i, float* out) { return ParseF32(line_->words[i], out) ? true : Fail("bad number " + line_->words[i]); }
  // Reads five words from index i. In a part line i is 3, so words 3 to 7 are used and the line
  // needs 8. Quotes are gone by now, so a quoted "-" also means no name.
  bool Rect(size_t i, RectSource* out) {  // texture sx sy w h
    out->hasTexture = line_->words[i] != "-";
    if (out->hasTexture) out->texture = line_->words[i];
    return I32(i + 1, &out->sourceX) && I32(i + 2, &out->sourceY) && I32(i + 3, &out->width) &&
           I32(i + 4, &out->height);
  }
  // Sets where later part lines go, then reads the size. The size must end the line: the
  // background has it at word 1 and so needs 3 words, a compound frame at word 4 and so needs 6.
  bool Compound(CompoundSource* out, size_t i) {  // w h at words i, i + 1
    compound_ = out;
    return line_->words.size() == i + 2 ? U32(i, &out->width) && U32(i + 1, &out->height)
                                        : Fail(line_->words[0] + " needs a width and a height last");
  }
  bool Part() {  // part x y texture sx sy w h
    if (compound_ == nullptr) return Fail("part outside a picture");
    CompoundPartSource part;
    RectSource rect;
    // The part is built in a local and appended only once the whole line has parsed.
    if (!Count(8) || !I32(1, &part.x) || !I32(2, &part.y) || !Rect(3, &rect)) return false;
    part.texture = rect.texture;
    part.hasTexture = rect.hasTexture;
    part.sourceX = rect.sourceX;
    part.sourceY = rect.sourceY;
    part.width = rect.width;
    part.height = rect.height;
    compound_->parts.push_back(part);
    return true;
  }
  bool Image() {  // image texture sx sy w h x y
    if (room_->objects.empty()) return Fail("image outside an object");
    ObjectImageSource image;
    if (!Count(8) || !Rect(1, &image.rect) || !F32(6, &image.x) || !F32(7, &image.y)) return false;
    room_->objects.back().images.push_back(image);
    // Taken after the push, because growing the vector can move the images and leave an older
    // pointer dangling.
    image_ = &room_->objects.back().images.back();
    return true;
  }
  bool ImageLayer() {  // image-layer texture sx sy w h key
    if (image_ == nullptr) return Fail("image-layer outside an image");
    ImageLayerSource layer;
    if (!Count(7) || !Rect(1, &layer.rect) || !U32(6, &layer.key)) return false;
    image_->layers.push_back(layer);
    return true;
  }
  bool Frame() {  // frame x y [picture texture sx sy w h | compound w h]
    if (room_->frameLists.empty()) return Fail("frame outside a frame list");
    FrameSource frame;
    // The length test comes first so that words 1 and 2 exist. A malformed x or y also ends here,
    // and this message replaces the "bad number" one.
    if (line_->words.size() < 3 || !F32(1, &frame.x) || !F32(2, &frame.y)) return Fail("frame needs x and y");
    // Cleared before the frames vector grows, since the old target may be a frame in it that is
    // about to move. Part lines after a plain or picture frame are therefore refused.
    compound_ = nullptr;
    std::vector<FrameSource>& frames = room_->frameLists.back().frames;
    if (line_->words.size() == 3) {
      frames.push_back(frame);
      return true;
    }
    if (line_->words[3] == "picture") {
      frame.picture.emplace();
      if (!Count(9) || !Rect(4, &*frame.picture)) return false;
      frames.push_back(frame);
      return true;
    }
    if (line_->words[3] == "compound") {
      frame.compound.emplace();
      // Pushed before its size is read: Compound must keep a pointer to the stored copy, not to
      // the local frame, which ends with this call.
      frames.push_back(frame);
      return Count(6) && Compound(&*frames.back().compound, 4);
    }
    return Fail("frame takes \"picture\" or \"compound\"");
  }
  bool Node() {  // node Type|0xID id words...
    if (line_->words.size() < 3) return Fail("node needs a type and an id");
    NodeSource node;
    const std::string& type = line_->words[1];
    uint32_t size = 0;
    // A known name gives both the id and the payload size. A numeric type leaves size at 0, so its
    // payload is exactly the words on the line.
    if (const qon::TypeDescriptor* known = FindRoomNodeType(type.c_str())) {
      node.typeId = known->GetTypeId();
      size = known->GetSize();
    } else if (!ParseU32(type, &node.typeId)) {
      return Fail("unknown node type " + type);
    }
    if (!U32(2, &node.id)) return false;
    // Each remaining word becomes four little-endian bytes: "node ObjectNode 0 5 1" has id 0 and
    // begins its payload with 05 00 00 00 01 00 00 00.
    for (size_t i = 3; i < line_->words.size(); ++i) {
      uint32_t bits = 0;
      const std::string& w = line_->words[i];
      // Tested before the dot below, because a name may itself contain a dot and would then be
      // read as a float.
      if (w.rfind(kHashWordPrefix, 0) == 0) {
        // The name hash of a frame list (or any name) the node refers to.
        const std::string name = w.substr(std::strlen(kHashWordPrefix));
        if (name.empty()) return Fail("hash: needs a name");
        bits = qon::HashName(name.c_str());
      } else if (w.find('.') != std::string::npos) {
        // The dot alone decides the type: 1.0 stores the float bits 0x3F800000, while 1 stores the
        // integer 1. A float without a dot, such as 1e3, is refused as a bad integer.
        float f;
        if (!F32(i, &f)) return false;
        std::memcpy(&bits, &f, 4);
      } else {
        int32_t v;
        if (!I32(i, &v)) return false;
        // Negative values keep their two's complement bits, so -1 is stored as 0xFFFFFFFF.
        bits = static_cast<uint32_t>(v);
      }
      node.payload.resize(node.payload.size() + 4);
      qon::StoreLE32(node.payload.data() + node.payload.size() - 4, bits);
    }
    // This only lengthens: a line with more words than the known type holds keeps them all.
    if (node.payload.size() < size) node.payload.resize(size, 0);  // the rest of a known type is zero
    room_->nodes.push_back(std::move(node));
    return true;
  }

  RoomSource* room_;
  std::string* error_;
  const SourceLine* line_ = nullptr;
  // The picture that part lines add to, or null when there is none. It points into the vectors of
  // room_ or at its background, so a statement that grows the vector holding the target must reset
  // it.
  CompoundSource* compound_ = nullptr;
  // The image that image-layer lines add to; null from an object line until its first image.
  ObjectImageSource* image_ = nullptr;
};

// --- Writing ---

void WriteText(blob::Writer& w, uint32_t field, bool has, const std::string& text) {
  // Without a name the field is left as the record was laid out, which differs from writing an
  // empty name.
  if (has) w.Text(field, text);
}

// texture at +0, then sx, sy, w, h at +4..+16 (images, image layers and pictures share it).
void WriteRect(blob::Writer& w, uint32_t at, const RectSource& r) {
  w.I32(at + 4, r.sourceX);
  w.I32(at + 8, r.sourceY);
  w.I32(at + 12, r.width);
  w.I32(at + 16, r.height);
  WriteText(w, at, r.hasTexture, r.texture);
}

}  // namespace

void WriteCompoundSurface(blob::Writer& w, uint32_t at, const CompoundSource& c) {
  w.U32(at + kCompoundWidth, c.width);
  w.U32(at + kCompoundHeight, c.height);
  // Array returns the position of the first record, and record i follows at i times the record
  // size. The source order of the parts is kept.
  const uint32_t parts = w.Array(at + kCompoundParts, static_cast<uint32_t>(c.parts.size()), kPartSize);
  for (size_t i = 0; i < c.parts.size(); ++i) {
    const CompoundPartSource& p = c.parts[i];
    const uint32_t part = parts + static_cast<uint32_t>(i) * kPartSize;
    w.I32(part + kPartX, p.x);
    w.I32(part + kPartY, p.y);
    w.I32(part + kPartSourceX, p.sourceX);
    w.I32(part + kPartSourceY, p.sourceY);
    w.I32(part + kPartWidth, p.width);
    w.I32(part + kPartHeight, p.height);
    WriteText(w, part + kPartTexture, p.hasTexture, p.texture);
  }
}

// Adds to *room without clearing it, so pass a fresh one. No statement is required: whatever the
// text leaves out keeps its default, for example a classic size of 320 by 144. A null error is
// allowed; the message then goes to a local string.
bool ParseRoomSource(const std::string& text, RoomSource* room, std::string* error) {
  std::vector<SourceLine> lines;
  std::string ignored;
  if (!SplitSourceLines(text, &lines, error != nullptr ? error : &ignored)) return false;
  Parser parser(room, error != nullptr ? error : &ignored);
  for (const SourceLine& line : lines) {
    if (!parser.Line(line)) return false;
  }
  return true;
}

std::vector<uint8_t> WriteRoomData(const RoomSource& room) {
  // WriteRect has the offsets 0 and 4 built in and serves three record kinds, so a format change
  // that moves these fields must stop the build here.
  static_assert(kImageTexture == 0 && kImageLayerTexture == 0 && kPictureTexture == 0);
  static_assert(kImageSourceX == 4 && kImageLayerSourceX == 4 && kPictureSourceX == 4);
  blob::Writer w;
  const uint32_t h = w.Record(kHeaderSize);
  w.U32(h + kNumber, room.number);
  w.Text(h + kName, room.name);
  w.U32(h + kUnread8, room.headerWord8);
  w.U32(h + kUnread12, room.headerWord12);
  w.F32(h + kPictureWidth, room.pictureWidth);
  w.F32(h + kPictureHeight, room.pictureHeight);
  w.I32(h + kClassicWidth, room.classicWidth);
  w.I32(h + kClassicHeight, room.classicHeight);
  w.U32(h + kDisplayKind, room.displayKind);
  WriteCompoundSurface(w, h + kBackground, room.background);

  const uint32_t layers = w.Array(h + kLayers, static_cast<uint32_t>(room.layers.size()), kLayerSize);
  for (size_t i = 0; i < room.layers.size(); ++i) {
    const uint32_t at = layers + static_cast<uint32_t>(i) * kLayerSize;
    w.U32(at + kLayerKey, room.layers[i].key);
    WriteCompoundSurface(w, at + kLayerCompound, room.layers[i].picture);
  }

  // Three levels are nested here: groups, their images, and the layers of each image. The position
  // returned for one level is the base for the fields that own the next.
  const uint32_t groups = w.Array(h + kObjectGroups, static_cast<uint32_t>(room.objects.size()), kGroupSize);
  for (size_t g = 0; g < room.objects.size(); ++g) {
    const ObjectGroupSource& group = room.objects[g];
    const uint32_t at = groups + static_cast<uint32_t>(g) * kGroupSize;
    w.U32(at + kGroupObject, group.object);
    const uint32_t images = w.Array(at + kGroupImages, static_cast<uint32_t>(group.images.size()), kImageSize);
    for (size_t i = 0; i < group.images.size(); ++i) {
      const ObjectImageSource& image = group.images[i];
      const uint32_t im = images + static_cast<uint32_t>(i) * kImageSize;
      WriteRect(w, im, image.rect);
      w.F32(im + kImageX, image.x);
      w.F32(im + kImageY, image.y);
      const uint32_t ls = w.Array(im + kImageLayers, static_cast<uint32_t>(image.layers.size()), kImageLayerSize);
      for (size_t l = 0; l < image.layers.size(); ++l) {
        const uint32_t la = ls + static_cast<uint32_t>(l) * kImageLayerSize;
        WriteRect(w, la, image.layers[l].rect);
        w.U32(la + kImageLayerKey, image.layers[l].key);
      }
    }
  }

  const uint32_t named =
      w.Array(h + kNamedPictures, static_cast<uint32_t>(room.namedPictures.size()), kNamedPictureSize);
  for (size_t i = 0; i < room.namedPictures.size(); ++i) {
    const uint32_t at = named + static_cast<uint32_t>(i) * kNamedPictureSize;
    w.Text(at + kNamedPictureName, room.namedPictures[i].name);
    WriteCompoundSurface(w, at + kNamedPictureCompound, room.namedPictures[i].picture);
  }

  const uint32_t lists = w.Array(h + kFrameLists, static_cast<uint32_t>(room.frameLists.size()), kFrameListSize);
  for (size_t l = 0; l < room.frameLists.size(); ++l) {
    const FrameListSource& list = room.frameLists[l];
    const uint32_t at = lists + static_cast<uint32_t>(l) * kFrameListSize;
    w.Text(at + kFrameListName, list.name);
    const uint32_t frames = w.Array(at + kFrameListFrames, static_cast<uint32_t>(list.frames.size()), kFrameSize);
    for (size_t f = 0; f < list.frames.size(); ++f) {
      const FrameSource& frame = list.frames[f];
      const uint32_t fr = frames + static_cast<uint32_t>(f) * kFrameSize;
      w.F32(fr + kFrameX, frame.x);
      w.F32(fr + kFrameY, frame.y);
      // A frame gets a picture or compound record only if the source gave one. For a plain frame,
      // Follow is not called and both fields stay as laid out.
      if (frame.picture) WriteRect(w, w.Follow(fr + kFramePicture, kPictureSize), *frame.picture);
      if (frame.compound) WriteCompoundSurface(w, w.Follow(fr + kFrameCompound, kCompoundSize), *frame.compound);
    }
  }

  const uint32_t nodes = w.Array(h + kNodes, static_cast<uint32_t>(room.nodes.size()), kNodeSize);
  for (size_t n = 0; n < room.nodes.size(); ++n) {
    const uint32_t at = nodes + static_cast<uint32_t>(n) * kNodeSize;
    w.U32(at + kNodeType, room.nodes[n].typeId);
    w.U32(at + kNodeId, room.nodes[n].id);
    w.Bytes(at + kNodePayload, room.nodes[n].payload);
  }

  const uint32_t programs = w.Array(h + kPrograms, static_cast<uint32_t>(room.programs.size()), kProgramSize);
  // A program has no fields besides its words, so the word list is written at the start of its
  // record.
  for (size_t p = 0; p < room.programs.size(); ++p) {
    w.Words(programs + static_cast<uint32_t>(p) * kProgramSize, room.programs[p]);
  }
  return w.Take();
}
