/*
 * Passes engine calls on to the snapshot class, skipping fills until it reports itself created.
 */
#include "classic/host/frame_snapshot_ops.h"

#include "classic/host/classic_frame_snapshot.h"

namespace vrask {

void fillClassicFrameSnapshot() {
  if (ClassicFrameSnapshot::IsCreated()) ClassicFrameSnapshot::Fill();
}

void setSnapshotLightLevel(int level) { ClassicFrameSnapshot::SetUniformIntensity(static_cast<uint32_t>(level)); }

}  // namespace vrask
