#pragma once
// SFXNodesHandler: follows the room's sound-effect nodes. Every ready frame
// each node chooses one of its two values by the draw state of its classic
// object (the first while the object is drawn or when the node has none, the
// second otherwise); a chosen 0 resets the record's state. Nothing audible
// follows from them yet. Every room has one, possibly without records.
//
// SFXNode payload (52 bytes, little-endian): +16 u32 the value while drawn,
// +20 u32 the value while not drawn or not in the room, +24 i32 the classic
// object, -1 none; the other bytes are kept as they are. Main thread only.

#include <cstdint>
#include <memory>

#include "scene/effect_handler.h"
#include "scene/room_node_view.h"

class SFXNodesHandler : public ICustomGameStateHandler {
 public:
  static constexpr uint32_t kNodeBytes = 52;
  static constexpr uint32_t kDrawnValueAt = 16, kHiddenValueAt = 20, kObjectAt = 24;

  struct Record {
    uint8_t node[kNodeBytes] = {};  // the node's payload, copied
    uint32_t state = 0;
    uint8_t updated = 0;
  };

  // One record per node (nodes shorter than their payload are skipped with a
  // message); nothing is allocated without nodes.
  SFXNodesHandler(CustomGameStateManager* manager, const RoomNodeList& nodes);

  void Deactivate() override;           // frees the records
  void Update(float seconds) override;  // untouched while the latest snapshot is not ready

  uint32_t GetRecordCount() const { return recordCount_; }
  const Record& GetRecord(uint32_t i) const { return records_[i]; }

 private:
  std::unique_ptr<Record[]> records_;
  uint32_t recordCount_ = 0;
};
