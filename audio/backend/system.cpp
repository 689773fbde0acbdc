/*
 * Sets the mixer up and tears it down, loads banks and user streams, hands out channels and drives
 * the background threads. PlaySound gets a slot from TakeChannel, fills it under the system lock
 * and starts its stream source; the mixing code then reads that slot block by block. EndChannel
 * empties a slot and queues an event, which Update later hands to the callback. Where both are
 * held, the system lock is taken before streamsMutex_. Bank loading reads and decodes outside the
 * system lock, so mixing goes on meanwhile.
 */
#include "audio/backend/system.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "audio/backend/block_file.h"
#include "audio/backend/channel_state.h"
#include "audio/backend/decoder.h"
#include "audio/backend/output_device.h"
#include "audio/backend/stream_source.h"
#include "platform/thread.h"

namespace mixer {

// Sections: files, lifetime, sounds, groups and DSPs, playing, update, threads.

namespace {

// Plain stdio files for systems that are given no file callbacks.
int stdioOpen(const char* name, uint32_t* size, void** handle) {
  FILE* file = std::fopen(name, "rb");
  if (!file) return kFileNotFound;
  std::fseek(file, 0, SEEK_END);
  // ftell gives -1 when it fails, which the test below turns into a size of 0.
  const long end = std::ftell(file);
  std::fseek(file, 0, SEEK_SET);
  *size = end > 0 ? static_cast<uint32_t>(end) : 0;
  *handle = file;
  return kFileOk;
}
int stdioClose(void* handle) {
  std::fclose(static_cast<FILE*>(handle));
  return kFileOk;
}
int stdioRead(void* handle, void* buffer, uint32_t size, uint32_t* read) {
  *read = static_cast<uint32_t>(std::fread(buffer, 1, size, static_cast<FILE*>(handle)));
  // The count is set even when the read falls short: asking for 4096 bytes with 1000 left gives
  // kFileEof and a count of 1000.
  return *read == size ? kFileOk : kFileEof;
}
int stdioSeek(void* handle, uint32_t position) {
  return std::fseek(static_cast<FILE*>(handle), static_cast<long>(position), SEEK_SET) == 0 ? kFileOk : kFileBad;
}

// Lets ReadBankTable read through a BlockFile. It borrows the file, which must outlive it.
class BlockFileSource : public BankByteSource {
 public:
  explicit BlockFileSource(BlockFile& file) : file_(file) {}
  uint32_t Size() const override { return file_.Size(); }
  bool Read(uint64_t offset, void* buffer, uint32_t count) override { return file_.Read(offset, buffer, count); }

 private:
  BlockFile& file_;
};

// The silent clock mixes at most this many frames per call, about 21 ms at 48 kHz.
constexpr uint32_t kBlockFrames = 1024;
// 64 MiB is 67,108,864 bytes. A stereo float frame takes 8 bytes, so the limit is 8,388,608
// frames, or about 175 seconds at 48 kHz.
constexpr uint64_t kMaxMemorySoundBytes = 64u << 20;  // decoded frames of one memory sound

}  // namespace

System::System() { files_ = FileCallbacks{stdioOpen, stdioClose, stdioRead, stdioSeek}; }

System::~System() { Close(); }

// A second call while initialised returns kOk and changes nothing, not even the mode or the
// channel count.
Result System::Init(int maxChannels, OutputMode mode) {
  if (initialised_) return Result::kOk;
  if (maxChannels < 1 || maxChannels > 32) return Result::kInvalidParam;
  {
    auto lock = Lock();
    channels_.clear();
    for (int i = 0; i < maxChannels; ++i) {
      auto state = std::make_unique<ChannelState>();
      // The slot number becomes part of each channel handle, and Resolve uses it to find the slot
      // again, so it must equal the position in channels_.
      state->index = static_cast<uint32_t>(i);
      channels_.push_back(std::move(state));
    }
    groups_.push_back(std::unique_ptr<ChannelGroup>(new ChannelGroup(this, "Master")));
    master_ = groups_.back().get();
    clock_ = 0;
    limiter_.Reset();
    initialised_ = true;
    // Cleared before a thread starts: the thread loops test it first and would leave at once after
    // an earlier Close.
    stopThreads_ = false;
    active_ = mode;
  }
  // Manual mode needs no thread, because FetchSource decodes streams on the thread that calls Mix.
  if (mode == OutputMode::kManual) return Result::kOk;
  streamThread_ = std::thread([this] { StreamThreadMain(); });
  if (mode == OutputMode::kDevice) {
    std::string error;
    device_ = OutputDevice::Open(this, &error);
    if (!device_) {
      if (std::getenv("ZEMBROLIA_DEBUG")) std::fprintf(stderr, "mixer: no audio device (%s); a silent clock runs\n", error.c_str());
      // The request was for a device, but ActiveOutput now reports the clock, and the test below
      // starts it so that sounds still advance and end.
      active_ = OutputMode::kSilentClock;
    }
  }
  if (active_ == OutputMode::kSilentClock) clockThread_ = std::thread([this] { SilentClockMain(); });
  return Result::kOk;
}

// Stops whatever pulls or decodes, then releases the objects. The caller must not hold the system
// lock: the clock thread may be waiting for it inside Mix, and the join would then never return.
void System::Close() {
  if (!initialised_) return;
  device_.reset();  // no more pulls from SDL
  stopThreads_ = true;
  if (clockThread_.joinable()) clockThread_.join();
  if (streamThread_.joinable()) streamThread_.join();
  // Taken after the joins for the same reason. From here on no mixer thread runs.
  auto lock = Lock();
  for (auto& state : channels_) {
    // Channels end while their sounds, groups and DSPs still exist, since EndChannel reads the
    // sound's id and writes to the DSP.
    if (state->playing) EndChannel(*state);
  }
  {
    std::lock_guard<std::mutex> streamsLock(streamsMutex_);
    streams_.clear();
  }
  // This also drops the end events queued just above, so callbacks do not hear of channels ended
  // by Close.
  events_.clear();
  eventCallbacks_.clear();
  sounds_.clear();
  soundIds_.clear();
  soundGroups_.clear();
  dsps_.clear();
  groups_.clear();
  master_ = nullptr;
  channels_.clear();
  initialised_ = false;
}

void System::SetFileSystem(const FileCallbacks& callbacks, uint32_t blockAlign) {
  auto lock = Lock();
  // A set without open, read or seek leaves the earlier callbacks in place. The alignment below is
  // taken either way, with 0 becoming 1.
  if (callbacks.open && callbacks.read && callbacks.seek) files_ = callbacks;
  blockAlign_ = blockAlign == 0 ? 1 : blockAlign;
}

void System::SetStreamBufferSize(uint32_t rawBytes) {
  auto lock = Lock();
  // The value serves as the file window of bank streams and, converted to frames, as the ring size
  // of user streams. Requests below 256 bytes are raised to 256.
  streamBufferBytes_ = std::max<uint32_t>(rawBytes, 256);
}

// ---- sounds

Sound* System::NewSound() {
  auto sound = std::make_unique<Sound>();
  sound->system_ = this;
  Sound* raw = sound.get();
  sounds_.push_back(std::move(sound));
  return raw;
}

void System::RegisterSound(Sound* sound) {
  sound->id_ = nextSoundId_++;
  if (nextSoundId_ == kNoSound) nextSoundId_ = 1;
  soundIds_.push_back({sound->id_, sound});  // ids only grow, so the list stays sorted
}

Sound* System::FindSound(SoundId id) {
  auto lock = Lock();
  // The binary search relies on soundIds_ being sorted by id; ReleaseSound erases entries without
  // disturbing that order.
  auto it = std::lower_bound(soundIds_.begin(), soundIds_.end(), id,
                             [](const std::pair<SoundId, Sound*>& e, SoundId k) { return e.first < k; });
  return it != soundIds_.end() && it->first == id ? it->second : nullptr;
}

Result System::ReadBankEntries(const char* name, std::vector<BankEntry>* entries) {
  entries->clear();
  FileCallbacks files;
  uint32_t align = 0;
  {
    auto lock = Lock();
    // Settings are copied under the lock and the file is read without it, so slow file callbacks
    // do not hold up the mixer.
    files = files_;
    align = blockAlign_;
  }
  BlockFile file;
  const Result opened = file.Open(files, name, align, 16384);
  if (opened != Result::kOk) return opened;
  BlockFileSource source(file);
  std::string error;
  if (!ReadBankTable(source, entries, &error)) {
    if (std::getenv("ZEMBROLIA_DEBUG")) std::fprintf(stderr, "mixer: bank \"%s\": %s\n", name, error.c_str());
    return Result::kFormat;
  }
  return Result::kOk;
}

// Works in two stages: the table is read and memory sounds are decoded without the lock, then the
// sounds are built and published under it. A failure in the first stage returns with nothing
// registered.
Result System::CreateSound(const char* name, uint32_t mode, Sound** out) {
  *out = nullptr;
  if (!initialised_ || !name) return Result::kNotReady;
  const bool stream = (mode & kCreateStream) != 0;
  auto source = std::make_shared<StreamSource>();
  BlockFile memoryFile;
  // A stream reads its table through the source's own file, which stays open for the decoders made
  // at each play. A memory bank uses a local file that is closed after decoding.
  BlockFile& file = stream ? source->File() : memoryFile;
  FileCallbacks files;
  uint32_t align = 0;
  uint32_t window = 0;
  {
    auto lock = Lock();
    files = files_;
    align = blockAlign_;
    window = streamBufferBytes_;
  }
  const Result opened = file.Open(files, name, align, stream ? window : 65536);
  if (opened != Result::kOk) return opened;
  std::vector<BankEntry> entries;
  std::string error;
  BlockFileSource byteSource(file);
  if (!ReadBankTable(byteSource, &entries, &error)) {
    if (std::getenv("ZEMBROLIA_DEBUG")) std::fprintf(stderr, "mixer: bank \"%s\": %s\n", name, error.c_str());
    return Result::kFormat;
  }

  // Memory banks decode every sub-sound now; one that fails stays unplayable.
  std::vector<std::vector<float>> decoded(entries.size());
  // Both vectors run parallel to entries. A skipped entry keeps its place, so sub-sound indices
  // match the bank's table.
  std::vector<bool> playable(entries.size(), false);
  for (size_t i = 0; i < entries.size(); ++i) {
    if (!entries[i].usable) continue;
    if (stream) {
      // Stream entries are not tried here; one that does not decode shows up when it is played,
      // and the stream then ends at once.
      playable[i] = true;
      continue;
    }
    // A memory sound is bounded: a table that promises more is not decoded.
    if (static_cast<uint64_t>(entries[i].length) * entries[i].channels * sizeof(float) > kMaxMemorySoundBytes) continue;
    std::unique_ptr<Decoder> decoder = OpenEntryDecoder(file, entries[i]);
    if (!decoder) continue;
    std::vector<float>& pcm = decoded[i];
    pcm.resize(static_cast<size_t>(entries[i].length) * entries[i].channels);
    const uint32_t got = entries[i].length > 0 ? decoder->Read(pcm.data(), entries[i].length) : 0;
    // A partial decode is rejected, because the mixer copies from pcm_ up to the length in the
    // table and would run past a shorter buffer.
    if (got != entries[i].length || decoder->Failed()) {
      pcm.clear();
      continue;
    }
    playable[i] = true;
  }
  if (!stream) file.Close();

  auto lock = Lock();
  Sound* top = NewSound();
  RegisterSound(top);
  top->entry_.name = name;
  top->entry_.nameValid = true;
  top->mode_ = mode;
  // The source sits on the top sound alone. Sub-sounds reach it through parent_ and share it,
  // which is why one of them plays at a time.
  if (stream) top->stream_ = source;
  for (size_t i = 0; i < entries.size(); ++i) {
    auto sub = std::make_unique<Sound>();
    sub->system_ = this;
    sub->parent_ = top;
    sub->entry_ = entries[i];
    sub->subIndex_ = static_cast<int>(i);
    sub->mode_ = mode;
    sub->playable_ = playable[i];
    sub->pcm_ = std::move(decoded[i]);
    RegisterSound(sub.get());
    top->subSounds_.push_back(std::move(sub));
  }
  if (stream) {
    std::lock_guard<std::mutex> streamsLock(streamsMutex_);
    // From now on the stream thread looks at this source; it has no decoder until PlaySound starts
    // it.
    streams_.push_back(source);
  }
  *out = top;
  return Result::kOk;
}

Result System::CreateUserStream(const UserStreamInfo& info, uint32_t mode, Sound** out) {
  *out = nullptr;
  if (!initialised_) return Result::kNotReady;
  if (!info.read || (info.channels != 1 && info.channels != 2) || (info.bytesPerSample != 1 && info.bytesPerSample != 2) ||
      info.rate < static_cast<int>(kMinSampleRate) || info.rate > static_cast<int>(kMaxSampleRate)) {
    return Result::kInvalidParam;
  }
  auto lock = Lock();
  Sound* sound = NewSound();
  RegisterSound(sound);
  sound->entry_.name = "user stream";
  sound->entry_.nameValid = true;
  sound->entry_.channels = static_cast<uint8_t>(info.channels);
  sound->entry_.rate = static_cast<uint32_t>(info.rate);
  // Length 0 marks an endless sound, so positions do not wrap and are not checked against an end.
  sound->entry_.length = 0;
  sound->mode_ = mode | kCreateStream | kOpenUser;
  sound->playable_ = true;
  sound->userStream_ = true;
  sound->userRead_ = info.read;
  sound->userContext_ = info.context;
  sound->userBytesPerSample_ = info.bytesPerSample;
  sound->userRequestBytes_ = info.requestBytes;
  // Bytes become frames: the default 16384 bytes of 16-bit stereo give 16384 / (2 * 2) = 4096
  // frames.
  sound->userRingFrames_ = streamBufferBytes_ / static_cast<uint32_t>(info.channels * info.bytesPerSample);
  sound->stream_ = std::make_shared<StreamSource>();
  {
    std::lock_guard<std::mutex> streamsLock(streamsMutex_);
    streams_.push_back(sound->stream_);
  }
  *out = sound;
  return Result::kOk;
}

Result System::ReleaseSound(Sound* sound) {
  if (!sound) return Result::kInvalidHandle;
  auto lock = Lock();
  // Compares pointers without reading through them, so a sound that was already released gives
  // kInvalidHandle. The search covers top sounds.
  auto owned = std::find_if(sounds_.begin(), sounds_.end(), [&](const std::unique_ptr<Sound>& s) { return s.get() == sound; });
  if (owned == sounds_.end()) return Result::kInvalidHandle;  // sub-sounds go with their bank
  for (auto& state : channels_) {
    // Playing sub-sounds end too, since they are destroyed with their parent.
    if (state->playing && (state->sound == sound || state->sound->parent_ == sound)) EndChannel(*state);
  }
  // Removes the plain pointers to a sound from its sound group and the id table, which would
  // otherwise dangle once the sound is destroyed.
  auto forget = [&](Sound* s) {
    if (s->group_) {
      auto& members = s->group_->members_;
      members.erase(std::remove(members.begin(), members.end(), s), members.end());
    }
    soundIds_.erase(std::remove_if(soundIds_.begin(), soundIds_.end(),
                                   [&](const std::pair<SoundId, Sound*>& e) { return e.second == s; }),
                    soundIds_.end());
  };
  for (auto& sub : sound->subSounds_) forget(sub.get());
  forget(sound);
  if (sound->stream_) {
    // The stream thread may still hold a shared pointer to this source from its last copy of the
    // list. Stopping it drops the decoder, and the source itself lives until that copy is cleared.
    sound->stream_->Stop();
    std::lock_guard<std::mutex> streamsLock(streamsMutex_);
    streams_.erase(std::remove(streams_.begin(), streams_.end(), sound->stream_), streams_.end());
  }
  sounds_.erase(owned);
  return Result::kOk;
}

// ---- groups and DSPs

Result System::CreateChannelGroup(const char* name, ChannelGroup** out) {
  auto lock = Lock();
  *out = nullptr;
  if (!initialised_) return Result::kNotReady;
  groups_.push_back(std::unique_ptr<ChannelGroup>(new ChannelGroup(this, name ? name : "")));
  ChannelGroup* group = groups_.back().get();
  // Both links are needed: parent_ is what gain, pause and delay follow upwards to the master, and
  // children_ is the way down.
  group->parent_ = master_;
  master_->children_.push_back(group);
  *out = group;
  return Result::kOk;
}

Result System::CreateSoundGroup(const char* name, SoundGroup** out) {
  auto lock = Lock();
  *out = nullptr;
  if (!initialised_) return Result::kNotReady;
  soundGroups_.push_back(std::make_unique<SoundGroup>(name ? name : ""));
  *out = soundGroups_.back().get();
  return Result::kOk;
}

Result System::CreatePitchShift(Dsp** out) {
  auto lock = Lock();
  *out = nullptr;
  if (!initialised_) return Result::kNotReady;
  dsps_.push_back(std::unique_ptr<Dsp>(new Dsp(this)));
  *out = dsps_.back().get();
  return Result::kOk;
}

// Walks up the parents starting at the group itself, so a group counts as being under itself and
// StopGroupLocked also ends channels placed directly in it.
bool System::UnderGroup(const ChannelGroup* group, const ChannelGroup* ancestor) const {
  for (const ChannelGroup* g = group; g; g = g->parent_) {
    if (g == ancestor) return true;
  }
  return false;
}

bool System::GroupPaused(const ChannelGroup* group) const {
  for (const ChannelGroup* g = group; g; g = g->parent_) {
    if (g->paused_) return true;
  }
  return false;
}

void System::StopGroupLocked(ChannelGroup* group) {
  for (auto& state : channels_) {
    if (state->playing && UnderGroup(state->group, group)) EndChannel(*state);
  }
}

// ---- playing

System::ChannelState* System::Resolve(uint32_t value) {
  const uint32_t index = value & ((1u << ChannelState::kIndexBits) - 1);
  if (value == 0 || index >= channels_.size()) return nullptr;
  ChannelState* state = channels_[index].get();
  return state->playing && state->Value() == value ? state : nullptr;
}

// The event is filled in before the fields are cleared, because it needs the handle, sound and
// user data of the play that ends. The callback does not run here, as the mixer may be the caller.
void System::EndChannel(ChannelState& state) {
  ChannelEvent event;
  event.channel = state.Value();
  event.type = ChannelEventType::kEnd;
  event.sound = state.sound ? state.sound->id_ : kNoSound;
  event.userData = state.userData;
  events_.push_back(event);
  // events_ and eventCallbacks_ are paired by index, so each push to one needs a push to the
  // other.
  eventCallbacks_.push_back(state.callback);
  if (state.stream) state.stream->Stop();
  state.stream.reset();
  // Detaches the DSP from the channel but does not destroy it; dsps_ owns it.
  if (state.dsp) state.dsp->channel_ = 0;
  state.dsp = nullptr;
  state.playing = false;
  state.sound = nullptr;
  state.group = nullptr;
  state.callback = nullptr;
  state.fade.Clear();
  state.windowFrames = 0;
}

Result System::PlaySound(Sound* sound, ChannelGroup* group, bool paused, Channel* out) {
  *out = Channel();
  if (!sound) return Result::kInvalidHandle;
  auto lock = Lock();
  if (!initialised_) return Result::kNotReady;
  if (!sound->playable_) return Result::kFormat;
  Sound* top = sound->parent_ ? sound->parent_ : sound;
  std::shared_ptr<StreamSource> source = top->stream_;
  if (source) {
    // A stream plays one sound at a time: the channel that had it ends (and
    // its slot is free for this play).
    for (auto& state : channels_) {
      if (state->playing && state->stream == source) EndChannel(*state);
    }
  }
  // Comes after the loop above, so the slot just freed by this stream can be reused without
  // stealing another.
  ChannelState* free = TakeChannel(kDefaultPriority);
  if (!free) return Result::kNoChannel;
  ChannelState& state = *free;
  ++state.generation;
  // Generations whose low bits are all zero once shifted would give slot 0 the value 0, which
  // Resolve treats as null, so counting restarts at 1.
  if ((state.generation << ChannelState::kIndexBits) == 0) state.generation = 1;
  state.playing = true;
  state.started = ++playSerial_;
  state.priority = kDefaultPriority;
  state.sound = sound;
  state.group = group ? group : master_;
  state.volume = 1.0f;
  state.paused = paused;
  // The mixer steps through the source by frequency / output rate: a 24000 Hz sound moves 0.5
  // source frames per output frame at 48 kHz.
  state.frequency = static_cast<float>(sound->entry_.rate);
  state.mode = (sound->mode_ & kLoopNormal) ? kLoopNormal : kLoopOff;
  // Here -1 means loop forever, but the count matters only in kLoopNormal mode; without it the
  // sound ends after one pass.
  state.loopCount = -1;
  state.fetchLoopsLeft = -1;
  state.userData = 0;
  state.callback = nullptr;
  state.fade.Clear();
  // A clock value of 0 means that no delay is set.
  state.delayStart = state.delayEnd = 0;
  state.delayStop = false;
  state.dsp = nullptr;
  state.position = 0;
  state.frac = 0.0;
  state.windowFrames = 0;
  state.fetchPosition = 0;
  state.sourceEnded = false;
  if (source) {
    state.stream = source;
    if (sound->userStream_) {
      source->Start([sound](BlockFile&) {
        return OpenUserDecoder(sound->entry_.channels, sound->userBytesPerSample_, sound->userRequestBytes_,
                               sound->userRead_, sound->userContext_);
      }, 0, 0, -1, sound->userRingFrames_);
    } else {
      const BankEntry entry = sound->entry_;
      // The ring holds 0.4 seconds but at least 4096 frames: 48000 Hz gives 19200, while 8000 Hz
      // would give 3200 and gets 4096.
      source->Start([entry](BlockFile& file) { return OpenEntryDecoder(file, entry); }, 0, entry.length,
                    state.SourceLoops(), std::max<uint32_t>(entry.rate * 2 / 5, 4096));
    }
  }
  *out = Channel(this, state.Value());
  return Result::kOk;
}

// A larger priority number is less important. With priorities 100, 200 and 200 playing, a request
// at 128 takes the older 200. If all were 100 it would get null, while channels of equal priority
// can be taken.
System::ChannelState* System::TakeChannel(int priority) {
  ChannelState* victim = nullptr;
  for (auto& state : channels_) {
    if (!state->playing) return state.get();
    // Less important first, then the older of equals.
    if (!victim || state->priority > victim->priority ||
        (state->priority == victim->priority && state->started < victim->started)) {
      victim = state.get();
    }
  }
  if (!victim || victim->priority < priority) return nullptr;  // everything that plays matters more
  EndChannel(*victim);  // its owner hears the end as for a stop
  return victim;
}

Result System::SetChannelPosition(ChannelState& state, uint64_t frame) {
  const uint64_t length = state.sound->entry_.length;
  // A position equal to the length is accepted and means the very end. User streams have no length
  // to check against.
  if (!state.sound->userStream_ && frame > length) return Result::kInvalidPosition;
  state.position = frame;
  state.frac = 0.0;
  // Frames already fetched belong to the old position and are discarded. The fetch position
  // restarts at the same frame, or the sound heard and the reported position would drift apart.
  state.windowFrames = 0;
  state.fetchPosition = frame;
  state.fetchLoopsLeft = state.loopCount;
  state.sourceEnded = false;
  if (state.stream && !state.sound->userStream_) {
    // When the decoder refuses, the window is empty and the source counts as ended, so the mixer
    // ends the channel at the next block it plays. A user stream is not repositioned; only its
    // counter changes.
    if (!state.stream->Restart(frame, state.SourceLoops())) state.sourceEnded = true;
  }
  return Result::kOk;
}

int System::PlayingChannels() {
  auto lock = Lock();
  int count = 0;
  for (auto& state : channels_) count += state->playing ? 1 : 0;
  return count;
}

Channel System::GetChannel(int index) {
  auto lock = Lock();
  if (index < 0 || index >= static_cast<int>(channels_.size()) || !channels_[static_cast<size_t>(index)]->playing) return Channel();
  return Channel(this, channels_[static_cast<size_t>(index)]->Value());
}

uint64_t System::GetDspClock() {
  auto lock = Lock();
  return clock_;
}

// ---- update

void System::Update() {
  std::vector<ChannelEvent> events;
  std::vector<ChannelCallback> callbacks;
  {
    auto lock = Lock();
    events.swap(events_);
    callbacks.swap(eventCallbacks_);
  }
  for (size_t i = 0; i < events.size(); ++i) {
    if (callbacks[i]) callbacks[i](events[i]);
  }
}

// ---- threads

void System::StreamThreadMain() {
  platform::SetCurrentThreadName("Mixer Streams");
  std::vector<std::shared_ptr<StreamSource>> work;
  while (!stopThreads_) {
    {
      std::lock_guard<std::mutex> streamsLock(streamsMutex_);
      // Copying the shared pointers keeps the sources alive while they decode, without holding
      // streamsMutex_ for that time.
      work = streams_;
    }
    bool any = false;
    for (auto& source : work) {
      // UINT32_MAX asks for more than a ring can hold, so decoding goes on until the ring is full
      // or the data ends.
      if (source->NeedsData()) any |= source->DecodeAhead(UINT32_MAX);
    }
    // Clearing before the sleep lets go of sources released meanwhile. The thread sleeps only
    // after a round that decoded nothing.
    work.clear();
    if (!any) std::this_thread::sleep_for(std::chrono::milliseconds(4));
  }
}

// Mixes into a buffer nobody hears, so that positions, ends and events advance in real time.
void System::SilentClockMain() {
  platform::SetCurrentThreadName("Mixer Clock");
  std::vector<float> scratch(kBlockFrames * kOutputChannels);
  const auto start = std::chrono::steady_clock::now();
  uint64_t mixed = 0;
  while (!stopThreads_) {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The frames due come from the total time since the start, so inexact sleeps do not add up.
    // After a 50 ms gap 2400 frames are due, mixed as 1024, 1024 and 352.
    const uint64_t due = static_cast<uint64_t>(seconds * kOutputRate);
    while (mixed < due && !stopThreads_) {
      const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(due - mixed, kBlockFrames));
      Mix(scratch.data(), n);
      mixed += n;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace mixer
