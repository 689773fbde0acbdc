#include "classic/host/host_hooks.h"

#include <cmath>

#include "classic/engine/vrask_state.h"
#include "classic/host/classic_host_services.h"
#include "classic/host/classic_screen.h"
#include "runtime/debug_log.h"
#include "runtime/job.h"
#include "runtime/memory_manager.h"

namespace vrask {

// Sections: waits and the timer, input, services, slot 0, memory, audio.

namespace {

HostState& host() { return vraskState().host; }

constexpr int kTimerRate = 240;

// One yield: the host's own yield when it set one, else the running job's.
// False outside a job: there is nothing to hand control to.
bool yieldOnce() {
  HostState& h = host();
  if (h.yieldJob) {
    h.yieldJob();
    return true;
  }
  if (qon::Job::GetCurrent().GetState() == 0) return false;
  qon::Job::Yield();
  return true;
}

// The gate steps shared by both waits: yield once, then keep yielding while the
// gate holds the job; a positive gate counts one wait down.
void yieldThroughGate() {
  HostState& h = host();
  yieldOnce();
  while (h.runGate == 0) {
    if (!yieldOnce()) return;  // outside a job a held gate cannot be waited out
  }
  if (h.runGate > 0) --h.runGate;
}

bool framePublishWanted() {
  IClassicShellServices& shell = ClassicShell();
  return shell.ClassicPictureShown() != 0 || shell.ArtFadeCurrent() != shell.ArtFadeTarget() ||
         shell.GetInterfaceFlagA() != 0;
}

class AudioCall {
 public:
  AudioCall() : lock_(ClassicAudio().AudioLock()) {}
  IClassicAudioClient& client() { return *ClassicAudio().GetAudioClient(); }

 private:
  qon::ScopedLock lock_;
};

// The semitone step 2^(1/12), computed once in single precision. The detune
// hook keeps a copy of its own so that each conversion stands alone.
float semitoneStep() {
  static const float step = std::pow(2.0f, 1.0f / 12.0f);
  return step;
}

float detuneStep() {
  static const float step = std::pow(2.0f, 1.0f / 12.0f);
  return step;
}

// base^exponent by repeated squaring, all in single precision.
float powerBySquaring(float base, uint32_t exponent) {
  float result = 1.0f;
  while (exponent != 0) {
    if (exponent & 1u) result *= base;
    base *= base;
    exponent >>= 1;
  }
  return result;
}

uint32_t magnitude(int value) { return value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value); }

}  // namespace

void hostWaitTick() {
  HostState& h = host();
  if (h.runHostCommands) h.runHostCommands();
  if (framePublishWanted()) {
    convertClassicFrame();
    h.publishedFrame = vraskState().screen.classicFrame;
  }
  yieldThroughGate();
}

void hostYieldTick() { yieldThroughGate(); }

bool hostCanYield() { return host().yieldJob != nullptr || qon::Job::GetCurrent().GetState() != 0; }

int hostInstallTimer(void (*callback)()) {
  HostState& h = host();
  h.timerCallback = callback;
  h.timerRate = kTimerRate;
  h.secondCallback = nullptr;
  h.secondRate = 0;
  h.frameSize = kClassicFrameBytes;
  h.publishedFrame = nullptr;
  h.timerInstalled = 1;
  return kClassicFrameBytes;
}

void hostRemoveTimer() {
  host().timerInstalled = 0;
  host().publishedFrame = nullptr;
}

int hostGetKey() {
  const int key = host().pendingKey;
  host().pendingKey = 0;
  return key;
}

void hostPostKey(int code) { host().pendingKey = code; }

void hostGetMouse(int16_t* x, int16_t* y, int16_t* buttons) {
  HostState& h = host();
  *x = static_cast<int16_t>(h.mouseX);
  *y = static_cast<int16_t>(h.mouseY);
  *buttons = static_cast<int16_t>(h.heldButtons | h.latchedButtons);
  h.latchedButtons = 0;
}

void hostGetMousePos(int* x, int* y) {
  *x = host().mouseX;
  *y = host().mouseY;
}

void hostSetMousePos(int x, int y) {
  host().mouseX = x;
  host().mouseY = y;
}

int hostLanguageIndex() {
  IClassicLocalization* localization = ClassicShell().GetLocalization();
  return localization ? localization->GetLanguageIndex() : 0;
}

bool hostSubtitlesOn() { return ClassicShell().GetSubtitles() != 0; }

int hostSpeechIdle() {
  bool speaking = false;
  {
    AudioCall call;
    speaking = call.client().IsSpeechPlaying();
  }
  float seconds = 0;
  const bool subtitleShown = ClassicPresentation().SpecialSubtitlesTime(&seconds) && seconds > 0;
  return !speaking && !subtitleShown ? 1 : 0;
}

int hostSyncAudio() {
  qon::ScopedLock barrier(ClassicAudio().AudioLock());
  return 1;
}

int hostSyncAudioAndConfirm() { return hostSyncAudio(); }

void hostStopSoundEffects() {
  AudioCall call;
  call.client().StopSfxGroup();
}

void hostStopAllSounds() {
  AudioCall call;
  call.client().StopAllMusicCues();
}

int hostSlotZeroSaved() { return host().slotZeroFlag; }
void hostSetSlotZeroSaved(int value) { host().slotZeroFlag = value > 0 ? 1 : 0; }

void hostMarkSlotZeroSaved() {
  host().slotZeroStash = host().roomChangeTarget;
  host().slotZeroFlag = 1;
}

void hostMarkSlotZeroLoaded() {
  host().roomChangeTarget = host().slotZeroStash;
  host().slotZeroFlag = 0;
}

void hostSetClassicCursorVisible(int flag) { host().classicCursorVisible = flag; }
int hostClassicCursorVisible() { return host().classicCursorVisible; }

void hostDebugPrint(const char* prefix, const char* text) {
  qon::DebugLog("%s %s", prefix ? prefix : "", text ? text : "");
  if (host().logLine) host().logLine(prefix ? prefix : "", text ? text : "");
}

void* SysMalloc(size_t size) {
  qon::MemoryManager& manager = qon::MemoryManager::Instance();
  // The game shell registers the classic heap before it starts the engine job;
  // tools and tests that run the engine without a shell use the current heap.
  qon::Heap* heap = manager.GetHeapById(kClassicHeapId);
  if (!heap) heap = manager.GetCurrentHeap();
  return qon::Allocate(size, heap, qon::AllocOptions::Default());
}

void SysFree(void* block) { qon::MemoryManager::Instance().Free(block); }

int hostIsSpeechPlaying() {
  AudioCall call;
  return call.client().IsSpeechPlaying() ? 1 : 0;
}

void hostStopMusicGroup() {
  AudioCall call;
  call.client().StopMusicGroup();
}

void hostStopSfxGroup() {
  AudioCall call;
  call.client().StopSfxGroup();
}

void hostStopSpeech() {
  AudioCall call;
  call.client().StopSpeech();
}

void hostStartSound(int voiceId, int kind) {
  AudioCall call;
  call.client().StartSound(voiceId, kind);
}

void hostStartMusicCue(const void* player, int sound) {
  AudioCall call;
  call.client().StartMusicCue(player, sound);
}

void hostStopMusicCue(const void* player, int sound) {
  AudioCall call;
  call.client().StopMusicCue(player, sound);
}

void hostStopAllMusicCues() {
  AudioCall call;
  call.client().StopAllMusicCues();
}

void hostSetMusicCueVolume(const void* player, int sound, int volume) {
  AudioCall call;
  call.client().SetMusicCueVolume(player, sound, static_cast<float>(volume) / 127.0f);
}

void hostSetMusicCueLayerOn(const void* player, int sound, int channel, int on) {
  AudioCall call;
  call.client().SetMusicCueLayerOn(player, sound, channel, on);
}

void hostSetMusicCueLayerVolume(const void* player, int sound, int channel, int volume) {
  AudioCall call;
  call.client().SetMusicCueLayerVolume(player, sound, channel, static_cast<float>(volume) / 127.0f);
}

void hostSetMusicCueSpeed(const void* player, int sound, int newIncrement, int baseIncrement) {
  AudioCall call;
  // The sequencer's increments are unsigned. A zero base would divide by zero:
  // the cue keeps its normal speed.
  const uint32_t numerator = static_cast<uint32_t>(newIncrement);
  const uint32_t denominator = static_cast<uint32_t>(baseIncrement);
  const float speed = denominator != 0 ? static_cast<float>(numerator) / static_cast<float>(denominator) : 1.0f;
  call.client().SetMusicCueSpeed(player, sound, speed);
}

void hostSetMusicCueTranspose(const void* player, int sound, int, int semitones) {
  AudioCall call;
  const float factor = powerBySquaring(semitoneStep(), magnitude(semitones));
  call.client().SetMusicCueTranspose(player, sound, semitones < 0 ? 1.0f / factor : factor);
}

void hostSetMusicCueDetune(const void* player, int sound, int, int detune) {
  AudioCall call;
  // The unit is 1/32 semitone.
  const float exponent = static_cast<float>(magnitude(detune)) * 0.015625f * 2.0f;
  const float factor = std::pow(detuneStep(), exponent);
  call.client().SetMusicCueDetune(player, sound, detune < 0 ? 1.0f / factor : factor);
}

void hostJumpMusicCue(const void* player, int sound, int track, int, int targetTicks, int tempo) {
  AudioCall call;
  // 480 ticks per beat, tempo in microseconds per beat; single precision in this order.
  const float milliseconds = static_cast<float>(static_cast<uint32_t>(tempo)) / 480.0f *
                             static_cast<float>(static_cast<uint32_t>(targetTicks)) / 1000.0f;
  call.client().JumpMusicCue(player, sound, track, milliseconds);
}

}  // namespace vrask
