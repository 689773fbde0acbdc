#pragma once
// The process-wide "streaming" flag: set while the room asset cache serves a
// room change (from its first update after SetCurrentRoom until it is ready).
// A costume that finishes loading while it is set asks for all its atlases at
// once. Main thread only.

bool IsRoomAssetStreaming();
void SetRoomAssetStreaming(bool streaming);
