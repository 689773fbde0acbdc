#pragma once
// The start-up steps that open a data folder written by the classic builder:
// the MAXS block, the engine heap, the room names and the index. Tests and
// tools that run engine code without the whole start-up use this.

#include "classic/engine/data_files.h"
#include "classic/engine/engine_heap.h"

namespace vrask {

inline void openBuiltData(int heapKb) {
  readMaxsBlock();
  initHeap(heapKb);
  readRoomNames();
  readIndex();
}

}  // namespace vrask
