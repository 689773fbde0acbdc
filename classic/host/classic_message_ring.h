#pragma once
// Messages from the engine to the host. The engine posts into the staging ring
// as things happen; Publish moves the staged messages, in posting order, to the
// host ring at the end of every engine pass (at once for room changes); the
// game shell drains the host ring once per frame. Payloads are copies: no
// message holds an address of engine memory.

#include <cstdint>

#include "classic/host/bounded_ring.h"

namespace vrask {

inline constexpr int kMessagePayloadBytes = 272;
inline constexpr int kMessageRingEntries = 100;

enum ClassicMessageType : int {
  kMsgInventoryOrVerbsChanged = 0,
  kMsgRoomChange = 4,
  kMsgPaletteIntensity = 5,
  kMsgScriptStarted = 6,
  kMsgEnterEffect = 7,
  kMsgExitEffect = 8,
  kMsgObjectPickedUp = 9,
  kMsgNameChanged = 10,
  kMsgTalkText = 11,
  kMsgObjectStateChanged = 12,
  kMsgVerbEvent = 13,
  kMsgZindleEvent = 14,
};

struct ClassicMessage {
  int type = 0;
  uint8_t payload[kMessagePayloadBytes] = {};
  int zero = 0;
};

using ClassicMessageCallback = void (*)(int type, const uint8_t* payload, void* context);

class ClassicMessageRing {
 public:
  using Ring = BoundedRing<ClassicMessage, kMessageRingEntries>;

  static void CreateAll();   // both rings, when missing
  static void DestroyAll();
  static bool Exists();
  // Copies kMessagePayloadBytes from payload (zeros when null) into the staging
  // ring. False when the rings do not exist or the staging ring is full.
  static bool Post(int type, const uint8_t* payload);
  // Moves every staged message to the host ring in order. A full host ring
  // keeps the rest staged for the next publish; nothing is lost.
  static void Publish();
  // Host side: pops every message of the host ring in order and hands the
  // callback a copy. Returns the number handed over.
  static int Drain(ClassicMessageCallback callback, void* context);

  static Ring* Staging();    // null when the rings do not exist
  static Ring* Host();
};

}  // namespace vrask
