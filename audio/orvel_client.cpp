/*
 * Holds the single audio client and the settings it shares with the shell. The client pointer
 * changes only under the main audio lock, while the settings are atomics that need no lock.
 */
#include "audio/orvel_client.h"

#include <atomic>
#include <new>

#include "audio/orvel_client_impl.h"

namespace {

OrvelClient* g_client = nullptr;
std::atomic<bool> g_dspEnabled{true};
std::atomic<bool> g_pulledByHand{false};
std::atomic<int (*)()> g_roomSource{nullptr};

}  // namespace

OrvelClient::~OrvelClient() = default;

// The order matters: Init sets up the mixer and banks before the mapping is read.
bool OrvelClient::Start() {
  Init();
  LoadAudioMapping();
  return true;  // start-up never fails on audio: missing banks only leave their sounds silent
}

OrvelClient* GetAudioClient() {
  qon::ScopedLock lock(OrvelAudioLock());
  if (!g_client) {
    // The output mode is read only here, so a later change affects just the next client made.
    g_client = new (std::nothrow)
        OrvelClientImpl(g_pulledByHand ? mixer::OutputMode::kManual : mixer::OutputMode::kDevice);
  }
  return g_client;
}

int DestroyAudioClient() {
  qon::ScopedLock lock(OrvelAudioLock());
  delete g_client;
  g_client = nullptr;
  return 0;
}

qon::CriticalSection& OrvelAudioLock() {
  static qon::CriticalSection* lock = new qon::CriticalSection();  // lives to the end of the process
  return *lock;
}

void SetAudioClientPulledByHand(bool byHand) { g_pulledByHand = byHand; }

void SetAudioDspEnabled(bool enabled) { g_dspEnabled = enabled; }
bool AudioDspEnabled() { return g_dspEnabled; }

void SetAudioRoomSource(int (*currentRoom)()) { g_roomSource = currentRoom; }

int AudioCurrentRoom() {
  // Copied once, so the check and the call use the same pointer even if the source changes in
  // between.
  int (*source)() = g_roomSource;
  return source ? source() : 255;
}
