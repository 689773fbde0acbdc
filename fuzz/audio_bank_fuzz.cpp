// Sound banks from arbitrary bytes: the table is read, every sub-sound decoded
// into memory, and each one played a little as a stream.
#include <cstdint>
#include <cstring>
#include <vector>

#include "audio/backend/system.h"

namespace {

// The current input, borrowed for one run and shared by the file callbacks below.
const uint8_t* g_data = nullptr;
size_t g_size = 0;

struct Cursor {
  size_t at = 0;
};

// Ignores the name and gives each open its own Cursor, so several handles can read the same bytes
// at independent positions; close frees it.
int open(const char*, uint32_t* size, void** handle) {
  *size = static_cast<uint32_t>(g_size);
  *handle = new Cursor();
  return mixer::kFileOk;
}
int close(void* handle) {
  delete static_cast<Cursor*>(handle);
  return mixer::kFileOk;
}
int read(void* handle, void* buffer, uint32_t size, uint32_t* got) {
  Cursor& c = *static_cast<Cursor*>(handle);
  // A position at or past the end yields 0 bytes, which also keeps the subtraction from wrapping.
  // With 100 bytes, a read of 16 at 90 returns 10 and kFileEof.
  const size_t n = c.at < g_size ? std::min<size_t>(size, g_size - c.at) : 0;
  if (n > 0) std::memcpy(buffer, g_data + c.at, n);
  c.at += n;
  *got = static_cast<uint32_t>(n);
  return n == size ? mixer::kFileOk : mixer::kFileEof;
}
int seek(void* handle, uint32_t position) {
  static_cast<Cursor*>(handle)->at = position;
  return mixer::kFileOk;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  g_data = data;
  g_size = size;
  mixer::System system;
  system.Init(4, mixer::OutputMode::kManual);
  system.SetFileSystem(mixer::FileCallbacks{open, close, read, seek}, 2048);
  std::vector<float> out(512 * 2);
  // The first pass loads the bank into memory, the second opens it as a stream.
  for (uint32_t mode : {uint32_t{mixer::kLoopOff}, uint32_t{mixer::kLoopOff | mixer::kCreateStream}}) {
    mixer::Sound* bank = nullptr;
    if (system.CreateSound("bank", mode, &bank) != mixer::Result::kOk) continue;
    // The cap of 8 bounds the work when a bank declares many sub-sounds.
    for (int i = 0; i < bank->GetNumSubSounds() && i < 8; ++i) {
      mixer::Channel channel;
      if (system.PlaySound(bank->GetSubSound(i), nullptr, false, &channel) != mixer::Result::kOk) continue;
      // Jumping to the middle exercises seeking as well as decoding from the start.
      channel.SetPosition(channel.GetCurrentSound()->GetLengthMs() / 2);
      system.Mix(out.data(), 512);
      channel.Stop();
    }
    system.ReleaseSound(bank);
  }
  system.Update();
  return 0;
}
