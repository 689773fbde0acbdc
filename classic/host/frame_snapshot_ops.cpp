#include "classic/host/frame_snapshot_ops.h"

namespace vrask {

void fillClassicFrameSnapshot() {}
void setSnapshotLightLevel(int) {}

}  // namespace vrask
