/*
 * Writes a room's walk boxes as a BOXD block and the matrix computed from them as a BOXM block.
 * The boxes are gathered twice, as file bytes for BOXD and as structs for the matrix. Both blocks
 * are complete before either is appended, so a failure leaves contents as it was.
 */
#include "tools/classic/walk_box_chunks.h"

#include "classic/graphics/walk_box_geometry.h"
#include "runtime/byte_order.h"
#include "tools/classic/classic_data_builder.h"

namespace classic_builder {

bool AppendWalkBoxChunks(const SourceRoom& room, std::vector<uint8_t>* contents, std::string* error) {
  if (room.walkBoxes.empty()) return true;
  // Errors here concern the boxes as a set, so they name the last walk-box line.
  const int lastLine = room.walkBoxes.back().line;
  for (const auto& chunk : room.chunks) {
    if (chunk.first == vrask::kTagBOXD || chunk.first == vrask::kTagBOXM) {
      *error = "line " + std::to_string(lastLine) + ": room " + std::to_string(room.number) +
               " has walk-box lines and its own BOXD or BOXM chunk";
      return false;
    }
  }
  const int count = static_cast<int>(room.walkBoxes.size());
  // Three boxes take 2 + 3 * 20 = 62 bytes.
  std::vector<uint8_t> boxd(2 + vrask::kWalkBoxBytes * count);
  qon::StoreLE16(boxd.data(), static_cast<uint16_t>(count));
  std::vector<vrask::WalkBox> boxes;
  for (int i = 0; i < count; ++i) {
    vrask::writeWalkBox(room.walkBoxes[i].box, boxd.data() + 2 + vrask::kWalkBoxBytes * i);
    boxes.push_back(room.walkBoxes[i].box);
  }
  // cost and vertexHeap are handed to the computation but never written out.
  std::vector<uint8_t> cost(vrask::kBoxCostBytes);
  std::vector<uint8_t> vertexHeap(vrask::kVertexHeapBytes);
  std::vector<uint8_t> rows(vrask::kBoxMatrixRowBytes);
  uint32_t written = 0;
  if (vrask::computeBoxMatrixRows(boxes.data(), count, cost.data(), vertexHeap.data(), rows.data(), &written) !=
      vrask::BoxMatrixStatus::kOk) {
    *error = "line " + std::to_string(lastLine) + ": the box matrix of room " + std::to_string(room.number) +
             " does not fit its " + std::to_string(vrask::kBoxMatrixRowBytes) + " bytes";
    return false;
  }
  const std::vector<uint8_t> boxdBlock = MakeBlock(vrask::kTagBOXD, boxd);
  // The whole buffer is written however much of it the rows fill, so BOXM has one fixed size.
  const std::vector<uint8_t> boxmBlock = MakeBlock(vrask::kTagBOXM, rows);
  contents->insert(contents->end(), boxdBlock.begin(), boxdBlock.end());
  contents->insert(contents->end(), boxmBlock.begin(), boxmBlock.end());
  return true;
}

}  // namespace classic_builder
