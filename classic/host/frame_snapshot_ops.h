#pragma once
// The engine's entry points into the frame snapshot: the pass end fills it
// (once the host created the snapshots), and the palette-intensity command
// hands it the uniform light level.

namespace vrask {

void fillClassicFrameSnapshot();       // nothing before ClassicFrameSnapshot::Create
void setSnapshotLightLevel(int level); // both snapshots' uniform intensity

}  // namespace vrask
