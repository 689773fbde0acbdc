/*
 * Holds one plain global flag without a lock, initially false.
 */
#include "scene/asset_streaming.h"

namespace {
bool g_streaming = false;
}

bool IsRoomAssetStreaming() { return g_streaming; }
void SetRoomAssetStreaming(bool streaming) { g_streaming = streaming; }
