/*
 * Prints built binary data files as readable text, choosing the format from the end of the file
 * name. DumpRemasterFile is the entry that checks: it validates room and index bytes first and
 * only then calls DumpRoomData or DumpIndex, which walk the records through blob::Ref using counts
 * and offsets found in the data. Code that calls those two directly has to validate the bytes
 * itself. Costumes and tables are handed on to their own dump functions. Room and index text is
 * appended to one string, often several Print calls to a line, so the order of the calls is the
 * layout.
 */
#include "tools/remaster/remaster_dump.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "runtime/byte_order.h"

#include "runtime/hash_name.h"
#include "scene/blob_load.h"
#include "scene/blob_ref.h"
#include "scene/index_format.h"
#include "scene/room.h"
#include "scene/room_data_format.h"
#include "scene/room_node_types.h"
#include "tools/remaster/condition_assembler.h"
#include "tools/remaster/costume_writer.h"
#include "tools/remaster/table_writer.h"

using namespace room_data;

namespace {

// The attribute lets the compiler check the values against the format, which is parameter 2 with
// its values starting at 3. It sits on a separate declaration because GCC does not accept it in
// this place on a definition.
void Print(std::string* out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Print(std::string* out, const char* format, ...) {
  // One call adds at most 511 characters; vsnprintf cuts off the rest and still terminates the
  // text. Output of open length, such as a node's payload, is therefore built from many small
  // calls.
  char line[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof(line), format, args);
  va_end(args);
  *out += line;
}

// The length test has to come first: for a name shorter than the tail, s.size() - n would wrap
// around to a huge position and compare would throw.
bool EndsWith(const std::string& s, const char* tail) {
  const size_t n = std::strlen(tail);
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// A missing text prints as "-", so the line keeps its shape.
const char* TextOf(const blob::Ref& r, uint32_t field) { return r.TextOr(field, "-"); }

// The first line takes no indent because callers have already printed its beginning, such as
// "background: ". The indent is for the part lines below it, which add two more spaces.
void DumpCompound(std::string* out, const char* indent, const blob::Ref& c) {
  Print(out, "picture %u x %u, %u parts\n", c.U32(kCompoundWidth), c.U32(kCompoundHeight),
        c.Count(kCompoundParts));
  for (uint32_t i = 0; i < c.Count(kCompoundParts); ++i) {
    const blob::Ref p = c.Element(kCompoundParts, kPartSize, i);
    Print(out, "%s  part at (%d, %d) from %s (%d, %d, %d x %d)\n", indent, p.I32(kPartX), p.I32(kPartY),
          TextOf(p, kPartTexture), p.I32(kPartSourceX), p.I32(kPartSourceY), p.I32(kPartWidth), p.I32(kPartHeight));
  }
}

// Expects a record that begins with a text reference at offset 0 and four signed numbers at 4, 8,
// 12 and 16. Object images, image layers and frame pictures are all read this way. It adds no
// newline, as an image's position still follows on the same line.
void DumpRect(std::string* out, const blob::Ref& r) {
  Print(out, "%s (%d, %d, %d x %d)", TextOf(r, 0), r.I32(4), r.I32(8), r.I32(12), r.I32(16));
}

}  // namespace

std::string DumpRoomData(const uint8_t* data, uint32_t size) {
  std::string out;
  const blob::Ref h(data, size, 0);
  // The mapping to classic coordinates is worked out here from the two sizes and is not read from
  // the file.
  const qon::ScaleOffset t = RoomToClassic(h.F32(kPictureWidth), h.F32(kPictureHeight), h.I32(kClassicWidth),
                                           h.I32(kClassicHeight));
  Print(&out, "room data: room %u \"%s\", display kind %u, header words %u %u\n", h.U32(kNumber),
        h.TextOr(kName, ""), h.U32(kDisplayKind), h.U32(kUnread8), h.U32(kUnread12));
  Print(&out, "picture %.3f x %.3f, classic %d x %d; to classic: scale (%.8g, %.8g) offset (%.8g, %.8g)\n",
        h.F32(kPictureWidth), h.F32(kPictureHeight), h.I32(kClassicWidth), h.I32(kClassicHeight), t.scale.x,
        t.scale.y, t.offset.x, t.offset.y);
  Print(&out, "background: ");
  DumpCompound(&out, "", h.Embedded(kBackground));
  for (uint32_t i = 0; i < h.Count(kLayers); ++i) {
    const blob::Ref l = h.Element(kLayers, kLayerSize, i);
    // Layers past the limit are still listed, with a mark, so the dump shows what the file holds.
    // Numbering starts at 0, so the first one marked is number kMaxBackgroundLayers. Object images
    // and their layers follow the same rule with their own limits.
    Print(&out, "layer %u (key %u)%s: ", i, l.U32(kLayerKey), i >= kMaxBackgroundLayers ? " [not built]" : "");
    DumpCompound(&out, "  ", l.Embedded(kLayerCompound));
  }
  for (uint32_t g = 0; g < h.Count(kObjectGroups); ++g) {
    const blob::Ref group = h.Element(kObjectGroups, kGroupSize, g);
    Print(&out, "object %u: %u images\n", group.U32(kGroupObject), group.Count(kGroupImages));
    for (uint32_t i = 0; i < group.Count(kGroupImages); ++i) {
      const blob::Ref im = group.Element(kGroupImages, kImageSize, i);
      Print(&out, "  image %u%s: ", i, i >= kMaxObjectImages ? " [not built]" : "");
      DumpRect(&out, im);
      Print(&out, " at (%.3f, %.3f)\n", im.F32(kImageX), im.F32(kImageY));
      for (uint32_t l = 0; l < im.Count(kImageLayers); ++l) {
        const blob::Ref la = im.Element(kImageLayers, kImageLayerSize, l);
        Print(&out, "    layer key %u%s: ", la.U32(kImageLayerKey), l >= kMaxImageLayers ? " [not built]" : "");
        DumpRect(&out, la);
        Print(&out, "\n");
      }
    }
  }
  for (uint32_t i = 0; i < h.Count(kNamedPictures); ++i) {
    const blob::Ref n = h.Element(kNamedPictures, kNamedPictureSize, i);
    Print(&out, "named picture \"%s\": ", n.TextOr(kNamedPictureName, ""));
    DumpCompound(&out, "  ", n.Embedded(kNamedPictureCompound));
  }
  for (uint32_t l = 0; l < h.Count(kFrameLists); ++l) {
    const blob::Ref list = h.Element(kFrameLists, kFrameListSize, l);
    const char* name = list.TextOr(kFrameListName, "");
    // The hash is computed from the name and printed as a signed number, so 0xFFFFFFFF would show
    // as -1; bundle hashes in DumpIndex are printed in hex instead.
    Print(&out, "frame list \"%s\" (hash %d): %u frames\n", name, static_cast<int32_t>(qon::HashName(name)),
          list.Count(kFrameListFrames));
    for (uint32_t f = 0; f < list.Count(kFrameListFrames); ++f) {
      const blob::Ref fr = list.Element(kFrameListFrames, kFrameSize, f);
      Print(&out, "  frame %u at (%.3f, %.3f): ", f, fr.F32(kFrameX), fr.F32(kFrameY));
      // The picture is tried before the compound, so a frame that has both shows only its picture.
      // A frame with neither is still listed, which keeps the frame numbers in step with the file.
      if (!fr.Follow(kFramePicture).IsNull()) {
        DumpRect(&out, fr.Follow(kFramePicture));
        Print(&out, "\n");
      } else if (!fr.Follow(kFrameCompound).IsNull()) {
        DumpCompound(&out, "    ", fr.Follow(kFrameCompound));
      } else {
        Print(&out, "empty\n");
      }
    }
  }
  for (uint32_t n = 0; n < h.Count(kNodes); ++n) {
    const blob::Ref node = h.Element(kNodes, kNodeSize, n);
    // Null for a type id that is not known. The node is then printed with its raw id and payload,
    // so nothing in the list is passed over.
    const RoomNodeType* type = FindRoomNodeTypeById(node.U32(kNodeType));
    const uint32_t size = node.Count(kNodePayload);
    Print(&out, "node %s id %u, %u bytes:", type != nullptr ? type->name : "(unknown type)", node.U32(kNodeId), size);
    if (type == nullptr) Print(&out, " type id 0x%08X", node.U32(kNodeType));
    // Only a payload that is too short is marked; a longer one is printed in full without remark.
    if (type != nullptr && size < type->payloadSize) Print(&out, " [shorter than its type: left out]");
    // The byte count sits at kNodePayload and the reference to the bytes 4 further on.
    const uint8_t* payload = node.Target(kNodePayload + 4);
    // Prints whole little-endian words only, so no read goes past the payload: with 10 bytes it
    // prints the words at 0 and 4 and leaves out the last 2 bytes. With a size of 0 the pointer is
    // never read.
    for (uint32_t i = 0; i + 4 <= size; i += 4) Print(&out, " %08X", qon::LoadLE32(payload + i));
    Print(&out, "\n");
  }
  std::vector<uint32_t> words;
  for (uint32_t p = 0; p < h.Count(kPrograms); ++p) {
    const blob::Ref program = h.Element(kPrograms, kProgramSize, p);
    // The vector is shared by all programs, so it is resized to each one's length and every slot
    // is overwritten; no words of a longer program before it remain.
    words.resize(program.Count(0));
    for (uint32_t w = 0; w < words.size(); ++w) words[w] = program.Word(0, w);
    Print(&out, "program %u: %s\n", p, DisassembleCondition(words.data(), static_cast<uint32_t>(words.size())).c_str());
  }
  return out;
}

// Needs bytes that ValidateIndex has accepted. Positions in the arrays are printed as the room and
// costume numbers, which is how the index source numbers them.
std::string DumpIndex(const uint8_t* data, uint32_t size) {
  using namespace index_file;
  std::string out;
  const blob::Ref h(data, size, 0);
  Print(&out, "root index: %u rooms, %u costumes, %u bundle names, table %d x %d\n", h.Count(kRooms),
        h.Count(kCostumes), h.Count(kBundleNames), h.I32(kTableSize), h.I32(kTableSize));
  std::vector<uint32_t> words;
  for (uint32_t r = 0; r < h.Count(kRooms); ++r) {
    const blob::Ref room = h.Element(kRooms, kRoomSize, r);
    // A record without a name is a gap in the numbering. It is skipped together with its requests,
    // while r still counts it, so the next room prints under its own number.
    if (room.Text(kRoomName) == nullptr) continue;
    Print(&out, "room %u: %s%s\n", r, room.Text(kRoomName), room.U32(kRoomPurge) != 0 ? " purge" : "");
    for (uint32_t q = 0; q < room.Count(kRoomRequests); ++q) {
      const blob::Ref rq = room.Element(kRoomRequests, kRequestSize, q);
      words.resize(rq.Count(kRequestCondition));
      for (uint32_t w = 0; w < words.size(); ++w) words[w] = rq.Word(kRequestCondition, w);
      const uint32_t kind = rq.U32(kRequestKind);
      // A request without condition words prints as "always" and the disassembler is not called.
      // The temporary string behind c_str() lives until the end of this full statement, long
      // enough for Print to copy it.
      Print(&out, "  request %s %u, priority offset %u, %s\n",
            kind == 0 ? "room" : kind == 1 ? "costume" : "(unknown kind)", rq.U32(kRequestId), rq.U32(kRequestPriority),
            words.empty() ? "always" : DisassembleCondition(words.data(), static_cast<uint32_t>(words.size())).c_str());
    }
  }
  for (uint32_t c = 0; c < h.Count(kCostumes); ++c) {
    const char* name = h.Element(kCostumes, kCostumeSize, c).Text(kCostumeName);
    if (name != nullptr) Print(&out, "costume %u: %s\n", c, name);
  }
  for (uint32_t b = 0; b < h.Count(kBundleNames); ++b) {
    const blob::Ref rec = h.Element(kBundleNames, kBundleNameSize, b);
    Print(&out, "bundle hash 0x%08X: %s\n", rec.U32(kBundleHash), rec.TextOr(kBundleName, ""));
  }
  if (h.I32(kTableSize) > 0) {
    const uint8_t* table = h.Target(kTable);
    // Both factors are widened before the multiplication, so the product is not cut to 32 bits. A
    // size of 2 gives 4 cells, read at byte offsets 0, 2, 4 and 6 and printed on one line without
    // row breaks.
    const uint64_t cells = static_cast<uint64_t>(h.I32(kTableSize)) * static_cast<uint64_t>(h.I32(kTableSize));
    Print(&out, "table:");
    for (uint64_t i = 0; i < cells; ++i) Print(&out, " %u", qon::LoadLE16(table + 2 * i));
    Print(&out, "\n");
  }
  return out;
}

// Sets text to the listing on true and to a message on false, so the caller has something to print
// either way. The name's ending alone picks the format; the content is not used to guess it.
bool DumpRemasterFile(const std::string& name, const uint8_t* data, uint32_t size, std::string* text) {
  std::string error;
  if (EndsWith(name, ".room")) {
    // Has to come before DumpRoomData, which follows the counts and references in the bytes
    // without reporting errors.
    if (!blob::ValidateBytes(data, size, name.c_str(), ValidateRoomData, &error)) {
      *text = error + "\n";
      return false;
    }
    *text = DumpRoomData(data, size);
    return true;
  }
  if (EndsWith(name, "root.vrask.xml") || EndsWith(name, ".index")) {
    if (!blob::ValidateBytes(data, size, name.c_str(), index_file::ValidateIndex, &error)) {
      *text = error + "\n";
      return false;
    }
    *text = DumpIndex(data, size);
    return true;
  }
  if (EndsWith(name, ".costume") || EndsWith(name, ".table.csv") || EndsWith(name, ".table")) {
    // No validator is called for these two here: DumpCostume and DumpTable take the bytes as a
    // vector and report problems through their result and error.
    const std::vector<uint8_t> bytes(data, data + size);
    const bool costume = EndsWith(name, ".costume");
    const bool ok = costume ? DumpCostume(bytes, name.c_str(), text, &error) : DumpTable(bytes, name.c_str(), text, &error);
    // Replaces anything the failed dump may have left in text, so only the message is shown.
    if (!ok) *text = error + "\n";
    return ok;
  }
  *text = name +
          ": not a remastered data file this builder knows (.room, root.vrask.xml, .index, .costume, .table.csv, "
          ".table)\n";
  return false;
}
