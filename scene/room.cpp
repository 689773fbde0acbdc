/*
 * Turns a room data block into live objects in one constructor pass, then answers lookups over
 * them. The order of the pass matters: objects keep pointers into the node payload copies, and the
 * plant check needs both nodes and frame lists. Pictures go through ResolveTexture or
 * BuildCompoundSurface, which record the first unusable one and let the build go on. Objects and
 * frame lists sit in sorted maps of owned pointers, filled and searched through LowerBound. The
 * transforms between picture and classic coordinates come last and depend on the header alone.
 */
#include "scene/room.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "render/render_type_descriptors.h"
#include "render/rnative_surface.h"
#include "runtime/byte_order.h"
#include "runtime/debug_log.h"
#include "runtime/hash_name.h"
#include "runtime/resource_blob.h"
#include "runtime/resource_manager.h"
#include "runtime/type_descriptor.h"
#include "scene/room_node_types.h"
#include "twodee/compound_surface.h"
#include "twodee/compound_surface_parts.h"
#include "twodee/twodee_resources.h"

using namespace room_data;

namespace {

// A float truncated toward zero; values an int32 cannot hold (and NaN) give 0.
int32_t TruncateToInt(float value) {
  // Casting a float outside the integer's range is undefined in C++. The test is negated because
  // every comparison with NaN is false, so NaN also takes the early return. 1919.9 gives 1919, 3e9
  // gives 0.
  if (!(value > -2147483648.0f && value < 2147483648.0f)) return 0;
  return static_cast<int32_t>(value);
}

// Source rectangles add in 64 bits: two large fields must not wrap.
float Sum(int32_t a, int32_t b) { return static_cast<float>(int64_t{a} + int64_t{b}); }

}  // namespace

// Both corners move by half a texel, so the span stays exactly w / tw: x 0, w 64 in a texture 128
// wide gives 0.00390625 to 0.50390625. The sum is made in double, so x + w cannot overflow an
// int32. Neither tw nor th may be 0; ResolveTexture makes sure of that before calling.
void TexelCentredCorners(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t tw, uint32_t th, float corners[4]) {
  const double width = tw, height = th;
  corners[0] = static_cast<float>((x + 0.5) / width);
  corners[1] = static_cast<float>((y + 0.5) / height);
  corners[2] = static_cast<float>((static_cast<double>(x) + w + 0.5) / width);
  corners[3] = static_cast<float>((static_cast<double>(y) + h + 0.5) / height);
}

// The height sets the scale and the width only the centring. A 1920 x 1080 picture in a 320 x 144
// room gives sy 0.1333 and sx 0.16; the picture is then 307.2 classic pixels wide, and ox is 6.4.
// A picture wider than the room gets a negative ox: 2160 pixels become 345.6, so ox is -12.8.
qon::ScaleOffset RoomToClassic(float pictureWidth, float pictureHeight, int32_t classicWidth, int32_t classicHeight) {
  const float H = static_cast<float>(TruncateToInt(pictureHeight));
  const float W = static_cast<float>(TruncateToInt(pictureWidth));
  const float ch = static_cast<float>(classicHeight);
  const float cw = static_cast<float>(classicWidth);
  const float sy = ch / H;
  const float sx = sy / 0.8333333f;  // classic pixels are 1.2 times as high as wide
  const float product = W * sx;      // kept apart so that no fused multiply-add changes the rounding
  const float ox = (cw - product) * 0.5f;
  qon::ScaleOffset t;
  t.scale = qon::Vector2(sx, sy);
  t.offset = qon::Vector2(ox, 0.0f);
  return t;
}

// The scan stops at layerCount because unused slots still hold key 0 and would answer a search for
// that key.
const RoomImageLayer* RoomObjectImage::FindLayer(uint32_t key) const {
  for (uint32_t i = 0; i < layerCount; ++i) {
    if (layers[i].key == key) return &layers[i];
  }
  return nullptr;
}

// The mode is read from the room's payload copy at each call, so the object must not outlive its
// room. A missing node counts as mode 0 and shares the default case with unknown modes.
bool RoomObject::IsDrawn(uint8_t drawState) const {
  const uint32_t mode = node_ != nullptr ? qon::LoadLE32(node_ + kObjectNodeMode) : 0;
  switch (mode) {
    case 1: return drawState == 0;
    case 2: return true;
    case 3: return false;
    default: return drawState != 0;
  }
}

// All four pointers are written without a test, so none may be null. A frame made from a compound
// surface, or whose texture was unusable, gives four zeros.
void SpriteFrame::GetUV(float* u0, float* v0, float* u1, float* v1) const {
  *u0 = uMin;
  *v0 = vMin;
  *u1 = uMax;
  *v1 = vMax;
}

// --- Construction ---

Room::Room(qon::ResourceManager* manager, const qon::ResourceHandle& dataHandle)
    : manager_(manager), objects(nullptr, 4), frameLists(nullptr, 4), data(dataHandle) {
  const blob::Ref header = GetData();
  // Without a loaded block the room stays empty but valid to destroy: number 0, no nodes, no
  // programs, and searches by id or key return null.
  if (header.IsNull()) return;
  number = header.U32(kNumber);
  displayKind = header.U32(kDisplayKind);
  name = header.TextOr(kName, "");
  // An upper bound: groups that repeat an object id end up sharing one entry.
  objects.Reserve(header.Count(kObjectGroups));
  // Must precede BuildObjects, which stores pointers to these payloads in the objects.
  BuildNodes(header);
  BuildBackground(header);
  BuildObjects(header);
  BuildFrameLists(header);
  CheckPlants();
  BuildNamedPictures(header);
  BuildPrograms(header);
  BuildTransform(header);
}

// The maps hold plain pointers that the room owns, so the values are deleted before the storage
// that lists them is released.
Room::~Room() {
  for (uint32_t i = 0; i < objects.Count(); ++i) delete objects.ValueAt(i);
  objects.FreeStorage();
  for (uint32_t i = 0; i < frameLists.Count(); ++i) delete frameLists.ValueAt(i);
  frameLists.FreeStorage();
}

blob::Ref Room::GetData() const {
  const auto* file = static_cast<const qon::ResourceBlob*>(data.Get());
  return file != nullptr ? blob::Ref::Header(*file) : blob::Ref();
}

void Room::BuildNodes(const blob::Ref& header) {
  const uint32_t count = header.Count(kNodes);
  nodes.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    const blob::Ref entry = header.Element(kNodes, kNodeSize, i);
    const uint32_t typeId = entry.U32(kNodeType);
    const uint32_t size = entry.Count(kNodePayload);
    // A known node shorter than its type would be read past its end: it is left out alone.
    const RoomNodeType* type = FindRoomNodeTypeById(typeId);
    // Only known types are measured; a node of an unknown type is kept at whatever size it has.
    // Because short nodes are skipped, an index into nodes can be lower than the entry's index in
    // the file.
    if (type != nullptr && size < type->payloadSize) {
      qon::DebugLog("Room: room %u: node %u (%s, id %u) has %u payload bytes, its type needs %u; left out\n",
                    number, i, type->name, entry.U32(kNodeId), size, type->payloadSize);
      continue;
    }
    RoomNode node;
    node.typeId = typeId;
    node.nodeId = entry.U32(kNodeId);
    node.size = size;
    // Each payload has its own allocation, so its address survives when the RoomNode is moved into
    // the vector; RoomObject relies on that. An empty payload still gets one zeroed byte.
    node.payload = std::make_unique<uint8_t[]>(size > 0 ? size : 1);
    if (size > 0) std::memcpy(node.payload.get(), entry.Target(kNodePayload + 4), size);
    nodes.push_back(std::move(node));
  }
}

bool Room::ResolveTexture(const char* textureName, int32_t x, int32_t y, int32_t w, int32_t h,
                          qon::ResourceHandle* texture, float corners[4]) {
  // Cleared before any return, because the callers here ignore the result and copy the corners
  // regardless; a failure thus leaves a zero rectangle.
  corners[0] = corners[1] = corners[2] = corners[3] = 0.0f;
  if (manager_ == nullptr || textureName == nullptr) return false;
  *texture = manager_->GetByClass(Renderer::RNativeSurfaceType().GetName(), qon::String(textureName));
  if (!texture->IsReady()) manager_->EnsureLoaded(*texture);
  const auto* surface = static_cast<const Renderer::RNativeSurface*>(texture->GetIfReady());
  // A zero width or height must stop here, since the corners are divided by both. The caller's
  // texture handle stays set even on this path.
  if (!IsDecoded(surface)) {
    NoteUnusablePicture(textureName);
    return false;
  }
  TexelCentredCorners(x, y, w, h, surface->GetWidth(), surface->GetHeight(), corners);
  return true;
}

bool Room::IsDecoded(const Renderer::RNativeSurface* surface) {
  return surface != nullptr && surface->GetWidth() != 0 && surface->GetHeight() != 0;
}

void Room::NoteUnusablePicture(const char* textureName) {
  // The flag, not the text, decides whether a picture was already noted: the first bad name may
  // itself be empty, and a later one must not replace it.
  if (hasUnusablePicture_) return;
  hasUnusablePicture_ = true;
  unusablePicture_ = textureName;
}

// Builds a surface from a compound record, hands it to AddCompoundSurface and returns the handle,
// which is all the room keeps. A record with no parts still yields a surface.
qon::ResourceHandle Room::BuildCompoundSurface(const blob::Ref& record) {
  const uint32_t partCount = record.Count(kCompoundParts);
  auto* surface = new TwoDee::CompoundSurface(new TwoDee::CompoundSurfaceParts(partCount), true);
  TwoDee::CompoundSurfaceParts* parts = surface->GetCompoundParts();
  for (uint32_t i = 0; i < partCount; ++i) {
    const blob::Ref part = record.Element(kCompoundParts, kPartSize, i);
    qon::ResourceHandle texture;
    // A part without a texture name is still set, with an empty handle, so part indices keep
    // matching the record. It is not noted as unusable.
    if (const char* textureName = part.Text(kPartTexture); textureName != nullptr && manager_ != nullptr) {
      texture = manager_->GetByClass(Renderer::RNativeSurfaceType().GetName(), qon::String(textureName));
      if (!texture.IsReady()) manager_->EnsureLoaded(texture);
      if (!IsDecoded(static_cast<const Renderer::RNativeSurface*>(texture.GetIfReady()))) {
        NoteUnusablePicture(textureName);
      }
    }
    // The rectangle is passed as edges in source pixels, not as texture coordinates: source x 10
    // with width 50 becomes 10 to 60.
    const int32_t sx = part.I32(kPartSourceX), sy = part.I32(kPartSourceY);
    parts->SetPart(i, static_cast<float>(sx), static_cast<float>(sy), Sum(sx, part.I32(kPartWidth)),
                   Sum(sy, part.I32(kPartHeight)), false, texture);
    surface->SetPartOffset(i, qon::Vector2(static_cast<float>(part.I32(kPartX)), static_cast<float>(part.I32(kPartY))));
  }
  surface->SetSize(record.U32(kCompoundWidth), record.U32(kCompoundHeight));
  return TwoDee::AddCompoundSurface(surface);
}

void Room::BuildBackground(const blob::Ref& header) {
  background.surface = BuildCompoundSurface(header.Embedded(kBackground));
  const uint32_t count = header.Count(kLayers);
  // The layer array has a fixed size, so entries beyond kMaxBackgroundLayers are dropped.
  background.layerCount = count < kMaxBackgroundLayers ? count : kMaxBackgroundLayers;
  for (uint32_t i = 0; i < background.layerCount; ++i) {
    const blob::Ref layer = header.Element(kLayers, kLayerSize, i);
    background.layers[i].key = layer.U32(kLayerKey);
    background.layers[i].surface = BuildCompoundSurface(layer.Embedded(kLayerCompound));
  }
}

void Room::BuildImage(const blob::Ref& record, RoomObjectImage* image) {
  image->x = record.F32(kImageX);
  image->y = record.F32(kImageY);
  image->width = record.I32(kImageWidth);
  image->height = record.I32(kImageHeight);
  float c[4];
  // Without a texture name the image keeps its position and size, with an empty handle and a zero
  // rectangle.
  if (const char* texture = record.Text(kImageTexture)) {
    ResolveTexture(texture, record.I32(kImageSourceX), record.I32(kImageSourceY), image->width, image->height,
                   &image->texture, c);
    image->uv = qon::Rect::FromMinMax(c[0], c[1], c[2], c[3]);
  }
  const uint32_t count = record.Count(kImageLayers);
  image->layerCount = count < kMaxImageLayers ? count : kMaxImageLayers;
  for (uint32_t i = 0; i < image->layerCount; ++i) {
    const blob::Ref layer = record.Element(kImageLayers, kImageLayerSize, i);
    RoomImageLayer& out = image->layers[i];
    // The key is stored even if the layer has no usable texture, so FindLayer can return a layer
    // with nothing to draw. The layer's width and height serve only to work out uv.
    out.key = layer.U32(kImageLayerKey);
    if (const char* texture = layer.Text(kImageLayerTexture)) {
      ResolveTexture(texture, layer.I32(kImageLayerSourceX), layer.I32(kImageLayerSourceY),
                     layer.I32(kImageLayerWidth), layer.I32(kImageLayerHeight), &out.texture, c);
      out.uv = qon::Rect::FromMinMax(c[0], c[1], c[2], c[3]);
    }
  }
}

void Room::BuildObjects(const blob::Ref& header) {
  const qon::TypeDescriptor* objectNode = FindRoomNodeType("ObjectNode");
  std::vector<const uint8_t*> objectNodes;
  // Gathered once, so that each group below searches the ObjectNodes alone rather than all nodes.
  CollectNodes(*objectNode, &objectNodes);
  const uint32_t count = header.Count(kObjectGroups);
  for (uint32_t g = 0; g < count; ++g) {
    const blob::Ref group = header.Element(kObjectGroups, kGroupSize, g);
    const uint32_t id = group.U32(kGroupObject);
    const uint8_t* node = nullptr;
    for (const uint8_t* candidate : objectNodes) {
      // The first ObjectNode in entry order wins; with none, the object keeps a null node. The
      // read needs no size test because BuildNodes left out nodes shorter than their type.
      if (qon::LoadLE32(candidate + kObjectNodeObject) == id) {
        node = candidate;
        break;
      }
    }
    auto* object = new RoomObject(id, node);
    const uint32_t images = group.Count(kGroupImages);
    object->imageCount_ = images < kMaxObjectImages ? images : kMaxObjectImages;
    for (uint32_t i = 0; i < object->imageCount_; ++i) {
      BuildImage(group.Element(kGroupImages, kImageSize, i), &object->images_[i]);
    }
    // A later group of the same object replaces the earlier one.
    const uint32_t at = objects.LowerBound(id);
    // LowerBound gives the first position whose key is not below id, which is also where a new key
    // keeps the order. With keys 3 and 7, id 5 is inserted at 1, while id 7 finds its match at 1
    // and replaces it.
    if (at < objects.Count() && objects.KeyAt(at) == id) {
      delete objects.ValueAt(at);
      objects.ValueAt(at) = object;
    } else {
      objects.InsertAt(at, id, object);
    }
  }
}

void Room::BuildFrame(const blob::Ref& record, SpriteFrame* frame) {
  frame->x = record.F32(kFrameX);
  frame->y = record.F32(kFrameY);
  // A picture takes precedence: the compound record is looked at only when there is none, so a
  // frame never holds both kinds of surface.
  const blob::Ref picture = record.Follow(kFramePicture);
  if (!picture.IsNull()) {
    // A picture without a texture name keeps its size and draws nothing.
    frame->width = picture.I32(kPictureWidth2);
    frame->height = picture.I32(kPictureHeight2);
    const char* texture = picture.Text(kPictureTexture);
    if (texture == nullptr) return;
    float c[4];
    ResolveTexture(texture, picture.I32(kPictureSourceX), picture.I32(kPictureSourceY), frame->width, frame->height,
                   &frame->texture, c);
    frame->uMin = c[0];
    frame->vMin = c[1];
    frame->uMax = c[2];
    frame->vMax = c[3];
    return;
  }
  const blob::Ref compound = record.Follow(kFrameCompound);
  // With neither source the frame keeps its position but has size 0 and empty handles.
  if (compound.IsNull()) return;
  frame->compoundSurface = BuildCompoundSurface(compound);
  frame->width = compound.I32(kCompoundWidth);
  frame->height = compound.I32(kCompoundHeight);
}

void Room::BuildFrameLists(const blob::Ref& header) {
  const uint32_t count = header.Count(kFrameLists);
  for (uint32_t l = 0; l < count; ++l) {
    const blob::Ref record = header.Element(kFrameLists, kFrameListSize, l);
    // The map is keyed and ordered by the signed value, so a hash such as 0x80000001 sorts as a
    // negative number. Lookups must cast the same way.
    const int32_t hash = static_cast<int32_t>(qon::HashName(record.TextOr(kFrameListName, "")));
    const uint32_t frames = record.Count(kFrameListFrames);
    // The list gets its full length at once and is not resized later, so pointers from At stay
    // valid while the list lives.
    auto* list = new SpriteFrameList(frames);
    for (uint32_t f = 0; f < frames; ++f) BuildFrame(record.Element(kFrameListFrames, kFrameSize, f), list->At(f));
    // A later list whose name has the same hash replaces the earlier one.
    const uint32_t at = frameLists.LowerBound(hash);
    if (at < frameLists.Count() && frameLists.KeyAt(at) == hash) {
      delete frameLists.ValueAt(at);
      frameLists.ValueAt(at) = list;
    } else {
      frameLists.InsertAt(at, hash, list);
    }
  }
}

// A plant's variant is a frame list of the room: one the room does not hold,
// or that holds no frame, is data lost (a name or an offset zeroed), and the
// patch would grow without it in silence.
void Room::CheckPlants() {
  const uint32_t plantType = RoomNodeTypeId("PlantNode");
  for (const RoomNode& node : nodes) {
    // The break further down leaves only the variant loop; this test is what makes later plants
    // pass by once a fault is recorded.
    if (node.typeId != plantType || !dataFault_.empty()) continue;
    for (uint32_t i = 0; i < kPlantNodeVariants; ++i) {
      // The hashes lie 4 bytes apart, so variant 2 is read 8 bytes past the first.
      const int32_t hash = static_cast<int32_t>(qon::LoadLE32(node.payload.get() + kPlantNodeVariantHashes + 4 * i));
      const SpriteFrameList* list = FindFrameList(hash);
      if (list != nullptr && list->Count() > 0) continue;
      char text[160];
      std::snprintf(text, sizeof(text), "plant node %u's variant %u names frame list 0x%08x, which %s",
                    node.nodeId, i, static_cast<uint32_t>(hash),
                    list == nullptr ? "the room does not hold" : "holds no frame");
      dataFault_ = text;
      break;
    }
  }
}

void Room::BuildNamedPictures(const blob::Ref& header) {
  const uint32_t count = header.Count(kNamedPictures);
  // Pictures stay in file order and repeated names are not merged, so the index matches the
  // file's.
  namedPictures.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    const blob::Ref record = header.Element(kNamedPictures, kNamedPictureSize, i);
    NamedPicture picture;
    picture.name = record.TextOr(kNamedPictureName, "");
    picture.surface = BuildCompoundSurface(record.Embedded(kNamedPictureCompound));
    namedPictures.push_back(std::move(picture));
  }
}

void Room::BuildPrograms(const blob::Ref& header) {
  const uint32_t count = header.Count(kPrograms);
  // Sized up front so that a program's index equals its index in the file; one with no words stays
  // as an empty array.
  programs.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    const blob::Ref program = header.Element(kPrograms, kProgramSize, i);
    const uint32_t words = program.Count(0);
    qon::Array<uint32_t>& copy = programs[i];
    copy.Reserve(words);
    for (uint32_t w = 0; w < words; ++w) copy.PushBack(program.Word(0, w));
  }
}

void Room::BuildTransform(const blob::Ref& header) {
  toClassic = RoomToClassic(header.F32(kPictureWidth), header.F32(kPictureHeight), header.I32(kClassicWidth),
                            header.I32(kClassicHeight));
  // Derived from toClassic so that the two undo each other. For 1920 x 1080 in 320 x 144, the x
  // scale is 6.25 and the offset -40, so classic x 160 lands on 960, the picture's middle.
  toPicture = toClassic.Inverse();
}

// --- Queries ---

int32_t Room::GetPictureWidth() const { return TruncateToInt(GetData().F32(kPictureWidth)); }
// Truncated just as in RoomToClassic, so callers see the whole-pixel size the transform was built
// from: 1080.75 gives 1080.
int32_t Room::GetPictureHeight() const { return TruncateToInt(GetData().F32(kPictureHeight)); }
int32_t Room::GetClassicHeight() const { return GetData().I32(kClassicHeight); }

const RoomObject* Room::FindObject(uint32_t id) const {
  const uint32_t at = objects.LowerBound(id);
  // LowerBound returns Count() when every key is below id, so the range test has to come before
  // KeyAt.
  return at < objects.Count() && objects.KeyAt(at) == id ? objects.ValueAt(at) : nullptr;
}

const SpriteFrameList* Room::FindFrameList(int32_t nameHash) const {
  const uint32_t at = frameLists.LowerBound(nameHash);
  return at < frameLists.Count() && frameLists.KeyAt(at) == nameHash ? frameLists.ValueAt(at) : nullptr;
}

const RoomBackgroundLayer* Room::FindBackgroundLayer(uint32_t key) const {
  for (uint32_t i = 0; i < background.layerCount; ++i) {
    if (background.layers[i].key == key) return &background.layers[i];
  }
  return nullptr;
}

const qon::Array<uint32_t>* Room::GetConditionProgram(int32_t index) const {
  // Null means there is no such program, which differs from a pointer to an empty one.
  if (index < 0 || static_cast<uint32_t>(index) >= programs.size()) return nullptr;
  return &programs[static_cast<uint32_t>(index)];
}

// The pointers lead into the room's own copies and carry no size; they must not be used after the
// room is gone.
uint32_t Room::CollectNodes(const qon::TypeDescriptor& type, std::vector<const uint8_t*>* out) const {
  const uint32_t id = type.GetTypeId();
  out->clear();
  for (const RoomNode& node : nodes) {
    if (node.typeId == id) out->push_back(node.payload.get());
  }
  return id;
}

const uint8_t* Room::FindNode(const qon::TypeDescriptor& type, uint32_t nodeId) const {
  const uint32_t id = type.GetTypeId();
  for (const RoomNode& node : nodes) {
    // Both type and id must match, so nodes of different types may share an id without being
    // confused.
    if (node.typeId == id && node.nodeId == nodeId) return node.payload.get();
  }
  return nullptr;
}
