#include "audio/backend/output_device.h"

#include <SDL.h>

#include "audio/backend/system.h"

namespace mixer {

namespace {
void pull(void* user, Uint8* stream, int length) {
  static_cast<System*>(user)->Mix(reinterpret_cast<float*>(stream), static_cast<uint32_t>(length) / (sizeof(float) * kOutputChannels));
}

// SDL keeps its error text in storage of the calling thread and frees it only
// for threads SDL made itself. The device may be opened on one of ours (the
// program starts its sound on a thread of its own while the splash shows), so
// that storage goes when Open returns, once the error has been copied out.
struct ThreadErrorTextReleased {
  ~ThreadErrorTextReleased() { SDL_TLSCleanup(); }
};
}  // namespace

std::unique_ptr<OutputDevice> OutputDevice::Open(System* system, std::string* error) {
  const ThreadErrorTextReleased released;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    *error = SDL_GetError();
    return nullptr;
  }
  SDL_AudioSpec want{};
  want.freq = kOutputRate;
  want.format = AUDIO_F32SYS;
  want.channels = kOutputChannels;
  want.samples = 1024;
  want.callback = pull;
  want.userdata = system;
  SDL_AudioSpec have{};
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);  // SDL converts if it must
  if (device == 0) {
    *error = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  std::unique_ptr<OutputDevice> output(new OutputDevice());
  output->device_ = device;
  SDL_PauseAudioDevice(device, 0);
  return output;
}

OutputDevice::~OutputDevice() {
  SDL_CloseAudioDevice(device_);  // waits for a callback that runs
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace mixer
