/*
 * Lets scene code run in a test without the game around it. The host answers from public fields
 * that the test sets beforehand, and keeps what the scene sends back for the test to check. Node
 * bytes are written in a builder, then copied into a fixture whose node list points at those
 * copies, so the fixture must outlive whatever reads the list. The handle and folder helpers do
 * their setup in the constructor and undo it in the destructor; the folder helper changes the
 * working folder and file system of the whole process.
 */
#pragma once
// Helpers the scene tests share: a host that records what the scene asks of
// the Game, room nodes built from readable values, and a ready "room" handle.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/byte_order.h"
#include "runtime/io/file_system.h"
#include "runtime/memory_manager.h"
#include "runtime/resource_manager.h"
#include "scene/room_node_view.h"
#include "scene/scene_host.h"

namespace scene_test {

// The pointers handed out are borrowed: nothing here deletes them, so the test keeps their objects
// alive while the scene may use them.
class RecordingHost : public SceneHost {
 public:
  bool IsClassicShown() const override { return classicShown; }
  qon::ResourceHandle GetCurrentRoom() override { return room; }
  int32_t GetCurrentRoomNumber() const override { return roomNumber; }
  void GetViewportSize(uint32_t* width, uint32_t* height) override {
    *width = viewportWidth;
    *height = viewportHeight;
  }
  void GetSceneTargetSize(uint32_t* width, uint32_t* height) override {
    *width = sceneTargetWidth;
    *height = sceneTargetHeight;
  }
  void WarpPointer(float x, float y) override { warps.push_back({x, y}); }
  // Drops z and keeps x and y, so a test can tell the screen position in advance: (3, 4, 9) lands
  // on (3, 4).
  qon::Vector2 ProjectToScreen(const qon::Vector3& point) override { return {point.x, point.y}; }
  void SetScreenEffect(EffectObject* effect) override { screenEffect = effect; }
  void SetActorEffect(EffectObject* effect) override { actorEffect = effect; }
  Scene* GetScene() override { return scene; }
  bool IsHotspotRevealHeld() override { return revealHeld; }
  bool IsDialogShowing() override { return dialogShowing; }
  bool IsOverlayWheelOpen() override { return wheelOpen; }
  bool IsOverlayInventoryOpen() override { return inventoryOpen; }
  uint8_t GetHighlightFlag() override { return highlightFlag; }
  void CountHotspotReveal() override { ++reveals; }
  const TwoDee::Text::SpriteFont* GetTextFont(int32_t index) override { return index == 0 ? font : nullptr; }
  TwoDee::SpriteBuffer* GetTextBuffer() override { return textBuffer; }
  // Classic pixels as frame units, 4 across and 5 down (flag 1: 2 and 3).
  qon::Vector2 ClassicToRemasteredPoint(const qon::Vector2& classic, bool narrow) override {
    // Classic (10, 20) becomes (40, 100), or (20, 60) when narrow.
    return narrow ? qon::Vector2(classic.x * 2.0f, classic.y * 3.0f) : qon::Vector2(classic.x * 4.0f, classic.y * 5.0f);
  }

  bool classicShown = false;
  qon::ResourceHandle room;
  int32_t roomNumber = 0;
  uint32_t viewportWidth = 1280, viewportHeight = 720;
  uint32_t sceneTargetWidth = 1822, sceneTargetHeight = 985;
  std::vector<qon::Vector2> warps;
  EffectObject* screenEffect = nullptr;
  EffectObject* actorEffect = nullptr;
  Scene* scene = nullptr;
  bool revealHeld = false, dialogShowing = false, wheelOpen = false, inventoryOpen = false;
  uint8_t highlightFlag = 1;
  int reveals = 0;
  const TwoDee::Text::SpriteFont* font = nullptr;
  TwoDee::SpriteBuffer* textBuffer = nullptr;
};

// A node payload of `size` bytes with 32-bit little-endian words written at byte offsets.
class NodeBuilder {
 public:
  // The payload starts zero-filled, so a field that is never written reads as 0.
  NodeBuilder(uint32_t typeId, uint32_t size, uint32_t nodeId = 0) : typeId_(typeId), nodeId_(nodeId), bytes_(size) {}
  // The offset is in bytes and is not checked: offset + 4 must not exceed the size, so 48 is the
  // last one that fits a 52-byte node.
  NodeBuilder& Float(uint32_t offset, float value) {
    qon::StoreLEFloat(bytes_.data() + offset, value);
    return *this;
  }
  NodeBuilder& Word(uint32_t offset, uint32_t value) {
    qon::StoreLE32(bytes_.data() + offset, value);
    return *this;
  }
  uint32_t typeId_, nodeId_;
  std::vector<uint8_t> bytes_;
};

// Keeps the payloads alive and lists them as the room's nodes, in order.
struct RoomFixture {
  std::vector<std::vector<uint8_t>> payloads;
  RoomNodeSource source;

  void Add(const NodeBuilder& node) {
    payloads.reserve(256);  // views keep pointers into these
    // The view below points at this copy, not at the builder, which may therefore be a temporary.
    // A copied fixture would still list the payloads of the first one.
    payloads.push_back(node.bytes_);
    source.nodes.push_back({node.typeId_, node.nodeId_, payloads.back().data(),
                            static_cast<uint32_t>(payloads.back().size())});
  }
};

// A resource manager with one type whose entries are made ready by hand.
class ReadyHandles {
 public:
  ReadyHandles() { manager_.RegisterType(kType, "SceneTestObject", &LoadNothing, &FreeNothing); }
  ~ReadyHandles() { manager_.Shutdown(); }
  qon::ResourceHandle Make(const char* name) {
    // One static int stands behind every handle, which gives a non-null object that outlives the
    // manager. It is not on the heap, so the registered free function must do nothing.
    static int object = 0;
    return manager_.AddByClass("SceneTestObject", &object, name);
  }

 private:
  static void* LoadNothing(qon::ResourceManager*, const qon::String*, qon::ResourceLoadContext*) { return nullptr; }
  static void FreeNothing(void*) {}
  static constexpr const char* kType = "scene-test-object";
  qon::ResourceManager manager_{nullptr};
};

// A fresh empty folder, entered, with the file system initialised; removed at the end.
class DataFolder {
 public:
  DataFolder() {
    // A writable array, because mkdtemp replaces the X's in place.
    char pattern[] = "/tmp/zem-scene-XXXXXX";
    path_ = mkdtemp(pattern);
    previous_ = std::filesystem::current_path().string();
    std::filesystem::current_path(path_);
    qon::FileSystem::Instance().Initialize(qon::MemoryManager::Instance().GetGlobalHeap(), true);
  }
  // The folder is left before it is removed. The error_code form keeps a failed removal from
  // throwing out of the destructor.
  ~DataFolder() {
    qon::FileSystem::Instance().Shutdown();
    std::filesystem::current_path(previous_);
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  DataFolder(const DataFolder&) = delete;
  DataFolder& operator=(const DataFolder&) = delete;

  // Creates missing parent folders and replaces a file already there.
  void Write(const std::string& relative, const std::vector<uint8_t>& bytes) const {
    const std::filesystem::path path = std::filesystem::path(path_) / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

 private:
  std::string path_;
  std::string previous_;
};

}  // namespace scene_test
