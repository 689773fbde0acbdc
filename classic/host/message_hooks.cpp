/*
 * Turns engine events into zero-filled payloads of fixed size and stages them on the message ring
 * until something publishes them. Room changes and the enter and exit effects publish on the spot,
 * which also sends whatever was staged before them; the rest go out with endClassicPass. The sync
 * functions build on that pass end and differ in the snapshot flags they set around it and in
 * whether they yield afterwards.
 */
#include "classic/host/message_hooks.h"

#include <algorithm>
#include <cstring>

#include "classic/graphics/camera_ops.h"
#include "classic/host/classic_frame_snapshot.h"
#include "classic/host/classic_message_ring.h"
#include "classic/host/frame_snapshot_ops.h"
#include "classic/engine/vrask_state.h"
#include "classic/host/host_hooks.h"
#include "runtime/byte_order.h"

namespace vrask {

namespace {

// Values land at bytes 0, 4, 8 and so on. Callers must keep four bytes per value within
// kMessagePayloadBytes; the largest call here passes five, 20 bytes.
void postInts(int type, std::initializer_list<int> values) {
  uint8_t payload[kMessagePayloadBytes] = {};
  int at = 0;
  for (int value : values) {
    qon::StoreLE32(payload + at, static_cast<uint32_t>(value));
    at += 4;
  }
  ClassicMessageRing::Post(type, payload);
}

}  // namespace

void postInventoryOrVerbsChanged() { ClassicMessageRing::Post(kMsgInventoryOrVerbsChanged, nullptr); }

void postRoomChangeAndWait(int room) {
  postInts(kMsgRoomChange, {room});
  // Must precede the wait, or the host would not hear of the new room while the job yields.
  ClassicMessageRing::Publish();
  // A quit (the host stopping the job) ends the wait even while speech plays.
  while (!hostSpeechIdle() && !vraskState().quit) {
    hostYieldTick();
    ClassicMessageRing::Publish();
    if (!vraskState().host.yieldJob) break;  // nothing to wait for outside a job
  }
}

void postPaletteIntensity(int first, int last, int red, int green, int blue) {
  postInts(kMsgPaletteIntensity, {first, last, red, green, blue});
  // Only an even grey moves the light level: 128, 128, 128 sets 128, while 255, 0, 0 leaves it as
  // it was.
  if (red == green && green == blue) setSnapshotLightLevel(red);
}

void postScriptStarted(int number, const int16_t* locals) {
  uint8_t payload[kMessagePayloadBytes] = {};
  qon::StoreLE16(payload, static_cast<uint16_t>(number));
  // Reads 15 entries, so locals must hold that many; the last lands at bytes 30-31, just before
  // the camera.
  for (int i = 0; i < 15; ++i) qon::StoreLE16(payload + 2 + 2 * i, static_cast<uint16_t>(locals[i]));
  qon::StoreLE16(payload + 32, static_cast<uint16_t>(cameraX()));
  ClassicMessageRing::Post(kMsgScriptStarted, payload);
}

void postEnterEffect(int effect) {
  postInts(kMsgEnterEffect, {effect});
  ClassicMessageRing::Publish();
}

void postExitEffect(int effect) {
  postInts(kMsgExitEffect, {effect});
  ClassicMessageRing::Publish();
}

void postObjectPickedUp(int object) { postInts(kMsgObjectPickedUp, {object}); }

void postNameChanged(int number) { postInts(kMsgNameChanged, {number}); }

void postTalkText(int actor, int kind, const uint8_t* text, uint32_t length) {
  uint8_t payload[kMessagePayloadBytes] = {};
  payload[0] = static_cast<uint8_t>(actor);
  payload[1] = static_cast<uint8_t>(kind);
  // Leaves out the four header bytes and one final byte, which the zero fill turns into the
  // terminator.
  const uint32_t room = kMessagePayloadBytes - 4 - 1;
  if (text) std::memcpy(payload + 4, text, std::min(length, room));
  ClassicMessageRing::Post(kMsgTalkText, payload);
}

void postObjectStateChanged(int object, int state) { postInts(kMsgObjectStateChanged, {object, state}); }

// Only the low byte of first is sent, so -1 arrives as 255.
void postVerbEvent(int first, int second) { postInts(kMsgVerbEvent, {first & 0xFF, second}); }

void postZindleEvent(int first, int second) { postInts(kMsgZindleEvent, {first, second}); }

void endClassicPass() {
  fillClassicFrameSnapshot();
  ClassicMessageRing::Publish();
}

void syncClassicFrame() { endClassicPass(); }

void syncRoomChange() {
  HostState& h = vraskState().host;
  // The flag has to be up before the fill and stays up through the host's tick.
  h.snapshotRoomChange = true;
  syncClassicFrame();
  hostYieldTick();
  h.snapshotRoomChange = false;
}

void syncAfterLoad() {
  ClassicFrameSnapshot::SetHold(false);
  syncClassicFrame();
  hostYieldTick();
}

void syncAfterRefusedLoad() {
  ClassicFrameSnapshot::SetHold(false);
  syncClassicFrame();
}

}  // namespace vrask
