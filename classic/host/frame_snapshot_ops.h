#pragma once
// Frame snapshot entry points of the pass end. Until the snapshot is built
// nothing is filled.

namespace vrask {

void fillClassicFrameSnapshot();
void setSnapshotLightLevel(int level);

}  // namespace vrask
