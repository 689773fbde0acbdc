#pragma once
// Room: one classic room's high-resolution presentation, built from its room
// data file ("room" resource; the file's layout is scene/room_data_format.h).
// Construction turns the file into live objects: texture handles with their
// texel-centred rectangles, compound surfaces for the background and its
// layers, a map from classic object ids to their images, a map from name
// hashes to sprite-frame lists, copies of the typed nodes and of the condition
// programs. The Room keeps no pointer into the file; it holds the file's
// handle only so that GetData can read the header.
//
// Immutable after construction; every query runs on the main thread, and the
// pointers it returns live as long as the Room.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/array.h"
#include "runtime/rect.h"
#include "runtime/resource_handle.h"
#include "runtime/scale_offset.h"
#include "runtime/sorted_map.h"
#include "runtime/string.h"
#include "runtime/vector2.h"
#include "scene/blob_ref.h"
#include "scene/room_data_format.h"
#include "scene/room_facts.h"

namespace qon {
class ResourceManager;
class TypeDescriptor;
}  // namespace qon
namespace Renderer {
class RNativeSurface;
}  // namespace Renderer

struct RoomImageLayer {
  qon::ResourceHandle texture;
  qon::Rect uv{};  // centre and half size, texture coordinates; zero when the texture is unavailable
  uint32_t key = 0;
};

struct RoomObjectImage {
  qon::ResourceHandle texture;
  qon::Rect uv{};
  float x = 0.0f;  // picture pixels from the object's classic position
  float y = 0.0f;
  int32_t width = 0;
  int32_t height = 0;
  RoomImageLayer layers[room_data::kMaxImageLayers];
  uint32_t layerCount = 0;  // at most 4 built

  qon::Vector2 GetPosition() const { return qon::Vector2(x, y); }
  qon::Vector2 GetSize() const { return qon::Vector2(static_cast<float>(width), static_cast<float>(height)); }
  const RoomImageLayer* FindLayer(uint32_t key) const;  // the first with the key, or null
};

class RoomObject {
 public:
  RoomObject(uint32_t id, const uint8_t* objectNode) : id_(id), node_(objectNode) {}

  uint32_t GetId() const { return id_; }
  int32_t GetImageCount() const { return static_cast<int32_t>(imageCount_); }
  RoomObjectImage* GetImage(int32_t i) { return &images_[i]; }  // callers test i against the count
  const RoomObjectImage* GetImage(int32_t i) const { return &images_[i]; }
  const uint8_t* GetObjectNode() const { return node_; }  // the ObjectNode payload copy, or null
  // Whether the images draw, given the engine's draw-state byte of the object:
  // no ObjectNode or another mode: state != 0; mode 1: state == 0; 2 always; 3 never.
  bool IsDrawn(uint8_t drawState) const;

 private:
  friend class Room;
  uint32_t id_;
  RoomObjectImage images_[room_data::kMaxObjectImages];
  uint32_t imageCount_ = 0;  // at most 16 built
  const uint8_t* node_;
};

struct SpriteFrame {
  qon::ResourceHandle texture;
  qon::ResourceHandle compoundSurface;
  float uMin = 0.0f, vMin = 0.0f, uMax = 0.0f, vMax = 0.0f;  // corners, texture coordinates
  float x = 0.0f;
  float y = 0.0f;
  int32_t width = 0;
  int32_t height = 0;

  qon::ResourceHandle GetTexture() const { return texture; }
  qon::ResourceHandle GetCompoundSurface() const { return compoundSurface; }
  void GetUV(float* u0, float* v0, float* u1, float* v1) const;
  float GetX() const { return x; }
  float GetY() const { return y; }
  int32_t GetWidth() const { return width; }
  int32_t GetHeight() const { return height; }
};

class SpriteFrameList {
 public:
  explicit SpriteFrameList(uint32_t count) : frames_(count) {}
  uint32_t Count() const { return static_cast<uint32_t>(frames_.size()); }
  SpriteFrame* At(uint32_t i) { return &frames_[i]; }  // no range test
  const SpriteFrame* At(uint32_t i) const { return &frames_[i]; }

 private:
  std::vector<SpriteFrame> frames_;
};

struct RoomBackgroundLayer {
  uint32_t key = 0;
  qon::ResourceHandle surface;  // a compound surface
};

struct RoomBackground {
  qon::ResourceHandle surface;  // the compound surface of the background (first, as the renderer reads it)
  RoomBackgroundLayer layers[room_data::kMaxBackgroundLayers];
  uint32_t layerCount = 0;
};

struct RoomNode {
  uint32_t typeId = 0;
  uint32_t nodeId = 0;
  uint32_t size = 0;                 // bytes of the payload copy
  std::unique_ptr<uint8_t[]> payload;
};

struct NamedPicture {
  qon::String name;
  qon::ResourceHandle surface;
};

class Room : public RoomFacts {
 public:
  // Builds the room from a loaded "roomdata" handle (a validated block).
  // Textures come from the manager (inside a loader job their loads yield).
  Room(qon::ResourceManager* manager, const qon::ResourceHandle& data);
  ~Room() override;
  Room(const Room&) = delete;
  Room& operator=(const Room&) = delete;

  int32_t GetRoomNumber() const override { return static_cast<int32_t>(number); }
  int32_t GetDisplayKind() const override { return static_cast<int32_t>(displayKind); }

  blob::Ref GetData() const;          // the room data header (number +0, name +4, display kind +32)
  int32_t GetPictureWidth() const;    // truncated toward zero
  int32_t GetPictureHeight() const;
  int32_t GetClassicHeight() const;
  const qon::String& GetName() const { return name; }

  const RoomObject* FindObject(uint32_t id) const;
  const SpriteFrameList* FindFrameList(int32_t nameHash) const;  // callers pass HashName of the list's name
  const RoomBackground& GetBackground() const { return background; }
  const RoomBackgroundLayer* FindBackgroundLayer(uint32_t key) const;
  const qon::Array<uint32_t>* GetConditionProgram(int32_t index) const;  // null for -1 and out of range
  uint32_t GetProgramCount() const { return static_cast<uint32_t>(programs.size()); }

  uint32_t GetNodeCount() const { return static_cast<uint32_t>(nodes.size()); }
  const RoomNode& GetNode(uint32_t i) const { return nodes[i]; }
  // Empties out and appends the payload of every node of the type, in entry
  // order; returns the type's id.
  uint32_t CollectNodes(const qon::TypeDescriptor& type, std::vector<const uint8_t*>* out) const;
  const uint8_t* FindNode(const qon::TypeDescriptor& type, uint32_t nodeId) const;  // first match, or null
  uint32_t GetNamedPictureCount() const { return static_cast<uint32_t>(namedPictures.size()); }
  const NamedPicture& GetNamedPicture(uint32_t i) const { return namedPictures[i]; }
  // The first picture the room's data names that could not be had (missing,
  // or not decoded), as the data names it; empty when every one loaded. The
  // room still builds, but draws nothing where that picture belongs.
  const std::string& GetUnusablePicture() const { return unusablePicture_; }
  // Whether any texture the room names could not be had: a texture whose
  // name is empty (damage that zeroed its text) counts too.
  bool HasUnusablePicture() const { return hasUnusablePicture_; }
  // What else the room's own data says is lost (a plant whose variant names
  // no frame list with a frame: the patch would not grow, untold); empty
  // when nothing is. The first such fault is kept.
  const std::string& GetDataFault() const { return dataFault_; }

  // Read directly by the renderer and the effect handlers.
  uint32_t number = 0;
  qon::ScaleOffset toPicture;  // classic room coordinates -> picture pixels
  qon::ScaleOffset toClassic;  // picture pixels -> classic room coordinates

 private:
  void BuildNodes(const blob::Ref& header);
  void BuildBackground(const blob::Ref& header);
  void BuildObjects(const blob::Ref& header);
  void BuildFrameLists(const blob::Ref& header);
  void BuildNamedPictures(const blob::Ref& header);
  void BuildPrograms(const blob::Ref& header);
  void BuildTransform(const blob::Ref& header);
  void CheckPlants();  // after the nodes and frame lists
  void BuildImage(const blob::Ref& record, RoomObjectImage* image);
  void BuildFrame(const blob::Ref& record, SpriteFrame* frame);
  qon::ResourceHandle BuildCompoundSurface(const blob::Ref& record);
  // Resolves the texture and the texel-centred corners of the source rectangle.
  bool ResolveTexture(const char* name, int32_t x, int32_t y, int32_t w, int32_t h, qon::ResourceHandle* texture,
                      float corners[4]);
  static bool IsDecoded(const Renderer::RNativeSurface* surface);  // false for none, or one without pixels
  void NoteUnusablePicture(const char* textureName);                // the first one is kept

  qon::ResourceManager* manager_;
  uint32_t displayKind = 0;
  qon::String name;
  RoomBackground background;
  qon::SortedMap<uint32_t, RoomObject*> objects;
  std::vector<RoomNode> nodes;
  qon::SortedMap<int32_t, SpriteFrameList*> frameLists;
  std::vector<NamedPicture> namedPictures;
  std::vector<qon::Array<uint32_t>> programs;
  qon::ResourceHandle data;
  std::string unusablePicture_;
  bool hasUnusablePicture_ = false;
  std::string dataFault_;
};

// The texel-centred corners (u0, v0, u1, v1) of a source rectangle in a
// texture of tw x th texels, computed in double precision.
void TexelCentredCorners(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t tw, uint32_t th, float corners[4]);

// The transform of a room: picture pixels -> classic room coordinates, in
// single precision, centring the picture on the classic room width.
qon::ScaleOffset RoomToClassic(float pictureWidth, float pictureHeight, int32_t classicWidth, int32_t classicHeight);
