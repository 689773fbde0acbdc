/*
 * Copies each complete sound-effect node into a record at construction, so later updates no longer
 * read the room's payloads. Each update then compares those copies with the latest classic
 * snapshot, until deactivation frees them and updates return at once.
 */
#include "scene/sfx_nodes_handler.h"

#include <cstring>
#include <vector>

#include "classic/host/classic_frame_snapshot.h"
#include "runtime/byte_order.h"
#include "scene/effect_drawing.h"

SFXNodesHandler::SFXNodesHandler(CustomGameStateManager* manager, const RoomNodeList& nodes)
    : ICustomGameStateHandler(manager) {
  std::vector<const RoomNodeView*> whole;
  for (const RoomNodeView& node : nodes) {
    if (effect_drawing::HoldsPayload(node, kNodeBytes, "SFXNodesHandler")) whole.push_back(&node);
  }
  if (whole.empty()) return;
  records_ = std::make_unique<Record[]>(whole.size());
  for (const RoomNodeView* node : whole) std::memcpy(records_[recordCount_++].node, node->payload, kNodeBytes);
}

void SFXNodesHandler::Deactivate() {
  records_.reset();
  recordCount_ = 0;
}

void SFXNodesHandler::Update(float) {
  if (recordCount_ == 0 || !vrask::ClassicFrameSnapshot::IsCreated()) return;
  const vrask::ClassicFrameSnapshot& snapshot = vrask::ClassicFrameSnapshot::Latest();
  if (snapshot.ready == 0) return;
  for (uint32_t i = 0; i < recordCount_; ++i) {
    Record& record = records_[i];
    const uint32_t drawnValue = qon::LoadLE32(record.node + kDrawnValueAt);
    const uint32_t hiddenValue = qon::LoadLE32(record.node + kHiddenValueAt);
    const int32_t object = static_cast<int32_t>(qon::LoadLE32(record.node + kObjectAt));
    uint32_t chosen = drawnValue;
    // An object missing from the snapshot keeps the hidden value. The first entry with a matching
    // number decides, even if a later one matches too.
    if (object != -1) {
      chosen = hiddenValue;
      for (int k = 0; k < snapshot.RoomObjectCount(); ++k) {
        const vrask::ClassicRoomObject& entry = snapshot.RoomObject(k);
        if (entry.object != object) continue;
        if (entry.visible != 0) chosen = drawnValue;
        break;
      }
    }
    // With 7 at +16 and 0 at +20, the state is left alone while the object is drawn and reset once
    // it is hidden.
    if (chosen == 0) record.state = 0;
    record.updated = 1;
  }
}
