/*
 * Opens the sound banks, builds the mixer's group tree and starts effects under per-sound limits,
 * with the volume, stop, fade and lookup operations around them. Init ties it together: it hashes
 * each bank's sub-sound names into maps, then creates groups and banks, then attaches limits and
 * sound groups, which need both the effects map and the open effects bank. Starting an effect
 * checks its limit, plays it paused and records the channel. Channel callbacks later find the
 * client through a file-level pointer, give the count back or clear a playing flag, and queue
 * ended voice and commentary sounds, which Update releases on a later pass.
 */
#include "audio/orvel_client_impl.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "audio/audio_file_callbacks.h"
#include "platform/file.h"
#include "runtime/hash_name.h"
#include "runtime/random.h"

// Sections: construction and start-up, update, groups and volumes, fades,
// effect paths, channel callbacks, lookups.

namespace {

OrvelClientImpl* g_instance = nullptr;  // the channel callbacks' way back to the client

constexpr uint64_t kKindSubSound = 0;
constexpr uint64_t kKindSoundGroup = 1;
// Puts the kind in the high 32 bits so that sub-sounds and sound groups share one map without
// clashing: sub-sound 1 has key 1, sound group 1 has key 4294967297 (2^32 + 1).
uint64_t limitKey(uint64_t kind, uint32_t id) { return kind << 32 | id; }

constexpr const char* kSyncPointName = "VEXOSE_INSTANTIATION_DELAY";
constexpr const char* kSoundGroupNames[] = {"UI_Highlight_Poster", "UI_Highlight_Door"};

// A bank's file as the data names it, for the lines that tell the player.
std::string DataName(const char* bank) {
  std::string name = bank;
  // The cast to unsigned char matters: std::tolower is undefined for negative values other than
  // EOF, which a signed char can hold. "audio/OrvelClient_VO.fsb" becomes
  // "audio/orvelclient_vo.fsb".
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

}  // namespace

// ---- construction and start-up

OrvelClientImpl* OrvelClientImpl::Current() { return g_instance; }

// Registers this object for the static callbacks at once, before Init; a client constructed later
// takes the registration over.
OrvelClientImpl::OrvelClientImpl(mixer::OutputMode output) : output_(output) {
  BuildMusicCueTable(&cues_);
  g_instance = this;
}

OrvelClientImpl::~OrvelClientImpl() {
  qon::ScopedLock lock(OrvelAudioLock());
  {
    // The limit lock is held just for this block and is free again before Close. With both
    // containers empty, an effect callback that arrived during Close would find no entry in
    // ReleaseInstance and change nothing.
    qon::ScopedLock limits(limitLock_);
    limits_.Clear();
    counted_.clear();
  }
  system_.Close();
  // A newer client may have registered itself since; its pointer must survive the end of this one.
  if (g_instance == this) g_instance = nullptr;
}

// Maps the hash of each sub-sound name to the sub-sound's position in the bank's table. A bank
// that cannot be read leaves the map without entries from it, so lookups of its names answer
// UINT32_MAX.
void OrvelClientImpl::FillNameMap(const char* bank, NameMap* map) {
  std::vector<mixer::BankEntry> entries;
  const mixer::Result read = system_.ReadBankEntries(bank, &entries);
  TellUnopenedBank(bank, read);
  if (read != mixer::Result::kOk) return;
  // The music bank is opened per cue, later: its table says now which of its
  // sounds cannot play (the other banks are told once they are opened).
  if (std::strcmp(bank, kMusicBank) == 0) {
    int lost = 0;
    for (const mixer::BankEntry& entry : entries) lost += entry.usable ? 0 : 1;
    TellLostSounds(bank, lost, static_cast<int>(entries.size()));
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    // A nameless entry is skipped but still uses up its position: in a table of one nameless entry
    // followed by "X", X maps to 1. The stored value must stay the table position because it is
    // passed to GetSubSound.
    if (!entries[i].nameValid || entries[i].name.empty()) continue;
    map->Insert(qon::HashName(entries[i].name.c_str()), static_cast<uint32_t>(i));  // the first of a hash keeps it
  }
}

// Sets up the mixer once; a second call returns true without touching anything. The result is true
// even when banks fail to open: those are reported on stderr, their pointers are tested before
// use, and the rest carries on.
bool OrvelClientImpl::Init() {
  qon::ScopedLock lock(OrvelAudioLock());
  if (initialised_) return true;
  initialised_ = true;
  pool_ = {};
  system_.Init(kChannels, output_);
  system_.SetFileSystem(AudioFileCallbacks(), 2048);

  // The maps come before the banks because CreateSoundGroups below finds its members through
  // effectsMap_, and because this step reports banks that cannot be opened, which
  // TellUnplayableSounds relies on when it gets a null sound.
  FillNameMap(kVoiceBank, &voiceMap_);
  FillNameMap(kEffectsBank, &effectsMap_);
  FillNameMap(kMusicBank, &musicMap_);
  FillNameMap(kCommentaryBank, &commentaryMap_);

  mixer::ChannelGroup* classic = nullptr;
  mixer::ChannelGroup* hq = nullptr;
  system_.CreateChannelGroup("Music", &music_);
  system_.CreateChannelGroup("Voice", &voice_);
  system_.CreateChannelGroup("SFX", &sfx_);
  system_.CreateChannelGroup("Classic", &classic);
  system_.CreateChannelGroup("HQ", &hq);
  music_->AddGroup(classic);
  music_->AddGroup(hq);
  mixer::ChannelGroup* voiceInGame = nullptr;
  mixer::ChannelGroup* commentary = nullptr;
  system_.CreateChannelGroup("InGame", &voiceInGame);
  system_.CreateChannelGroup("Commentary", &commentary);
  voice_->AddGroup(voiceInGame);
  voice_->AddGroup(commentary);
  mixer::ChannelGroup* sfxInGame = nullptr;
  mixer::ChannelGroup* sfxInMenu = nullptr;
  // "InGame" is also the name of a group under "Voice". The two are separate groups, told apart
  // here by pointer and in Group by the full path.
  system_.CreateChannelGroup("InGame", &sfxInGame);
  system_.CreateChannelGroup("InMenu", &sfxInMenu);
  sfx_->AddGroup(sfxInGame);
  sfx_->AddGroup(sfxInMenu);
  // The order must match GroupIndex, since the rest of the class picks groups by those constants
  // and PlayEffectSubSound computes kGroupSfxInGame + target.
  groupTable_ = {classic, hq, voiceInGame, commentary, sfxInGame, sfxInMenu};

  system_.CreateSound(kVoiceBank, mixer::kCreateStream | mixer::kMode2D | mixer::kLoopOff, &voiceBank_);
  TellUnplayableSounds(kVoiceBank, voiceBank_);
  // Must be open before the AddEffectLimit calls below: without the bank a limit record is still
  // stored, but no sync point is placed on the sound.
  system_.CreateSound(kEffectsBank, mixer::kMode2D | mixer::kLoopOff, &effectsBank_);
  TellUnplayableSounds(kEffectsBank, effectsBank_);

  // Interface sounds that may not overlap themselves: each may start again
  // once its first instance has played for its delay. 263 has no limit.
  for (int i = 232; i <= 237; ++i) AddEffectLimit(i, 1, 100);
  AddEffectLimit(238, 1, 50);
  AddEffectLimit(239, 1, 400);
  for (int i = 241; i <= 245; ++i) AddEffectLimit(i, 1, 100);
  AddEffectLimit(240, 1, 20);
  for (int i = 246; i <= 262; ++i) AddEffectLimit(i, 1, 100);
  for (int i = 264; i <= 269; ++i) AddEffectLimit(i, 1, 100);

  // Needs effectsMap_ filled and effectsBank_ open, because members are found by name and then
  // fetched by index.
  CreateSoundGroups();

  system_.CreateSound(kCommentaryBank, mixer::kCreateStream | mixer::kAccurateTime | mixer::kMode2D | mixer::kLoopOff,
                      &commentaryBank_);
  TellUnplayableSounds(kCommentaryBank, commentaryBank_);
  commentaryPaused_ = 0;
  return true;
}

// A bank that does not open leaves its sounds silent and the rest of the
// audio playing; the player is told which file it is, whatever the debug
// switch, as for any missing or damaged data file.
void OrvelClientImpl::TellUnopenedBank(const char* bank, mixer::Result result) {
  if (result == mixer::Result::kOk) return;
  // The lower-case name serves both the message and the question whether the open was refused for
  // want of descriptors. That question is asked first, so such a refusal is not reported as a
  // missing or damaged file.
  const std::string name = DataName(bank);
  // One the system would not open for want of descriptors is neither.
  const char* why = platform::WasOpenRefusedForWantOfDescriptors(name.c_str()) ? platform::kNoDescriptorsWords
                    : result == mixer::Result::kFileNotFound                    ? "the file is missing"
                    : result == mixer::Result::kFormat     ? "the file is damaged"
                                                           : "the file cannot be read";
  std::fprintf(stderr, "zembrolia: %s: %s; its sounds will not play\n", name.c_str(), why);
}

// A bank that opens but whose sounds' data is cut off or does not decode (a
// bank cut short keeps its table whole) plays those sounds silent: the player
// is told which file it is, as for a bank that does not open.
void OrvelClientImpl::TellUnplayableSounds(const char* bank, const mixer::Sound* sounds) {
  if (sounds == nullptr) return;  // not opened: told with its table
  const int count = sounds->GetNumSubSounds();
  int lost = 0;
  for (int i = 0; i < count; ++i) {
    const mixer::Sound* sound = sounds->GetSubSound(i);
    // A null sub-sound is not counted as lost, though it remains part of the total that is
    // printed.
    if (sound != nullptr && !sound->IsPlayable()) ++lost;
  }
  TellLostSounds(bank, lost, count);
}

void OrvelClientImpl::TellLostSounds(const char* bank, int lost, int count) {
  if (lost == 0) return;
  std::fprintf(stderr, "zembrolia: %s: the file is damaged; %d of its %d sounds will not play\n", DataName(bank).c_str(),
               lost, count);
}

// Allows at most limit counted instances of one effect, each giving its count back at a sync point
// delayMs into the sound. With limit 1 and delay 100, a play at 0 ms raises the count to 1, a
// second try at 60 ms is refused, and once the sync point has been handled a new play is accepted
// even if the first is still sounding.
void OrvelClientImpl::AddEffectLimit(int index, int limit, uint32_t delayMs) {
  qon::ScopedLock lock(limitLock_);
  mixer::Sound* sound = effectsBank_ ? effectsBank_->GetSubSound(index) : nullptr;
  if (sound) sound->AddSyncPoint(delayMs, kSyncPointName);
  LimitRecord record;
  record.kind = 0;
  record.limit = limit;
  limits_.Insert(limitKey(kKindSubSound, static_cast<uint32_t>(index)), record);
}

void OrvelClientImpl::CreateSoundGroups() {
  for (const char* name : kSoundGroupNames) {
    mixer::SoundGroup* group = nullptr;
    if (system_.CreateSoundGroup(name, &group) != mixer::Result::kOk || !group) continue;
    // Taken before the push_back, so the id equals the group's index in soundGroups_. The name map
    // and the limit key both use this same number.
    const uint32_t id = static_cast<uint32_t>(soundGroups_.size());
    soundGroups_.push_back(group);
    soundGroupMap_.Insert(qon::HashName(name), id);
    {
      qon::ScopedLock lock(limitLock_);
      LimitRecord record;
      record.kind = 1;
      record.limit = 1;
      limits_.Insert(limitKey(kKindSoundGroup, id), record);
    }
    // Members are found by name, for example "UI_Highlight_Door_C". A suffix the bank lacks is
    // passed over, so a group may hold fewer than five sounds, or none, which PlayGroupVariant
    // checks for.
    for (const char* suffix : {"_A", "_B", "_C", "_D", "_E"}) {
      char member[128];
      std::snprintf(member, sizeof(member), "%s%s", name, suffix);
      const uint32_t index = Lookup(effectsMap_, member);
      mixer::Sound* sound = effectsBank_ && index != UINT32_MAX ? effectsBank_->GetSubSound(static_cast<int>(index)) : nullptr;
      if (sound) sound->SetSoundGroup(group);
    }
  }
}

// ---- update

void OrvelClientImpl::QueueRelease(mixer::SoundId sound) {
  qon::ScopedLock lock(OrvelAudioLock());
  releaseQueue_.push_back(sound);
}

// Releases the sounds queued since the last pass, then lets the mixer run. Callbacks raised by
// system_.Update append to releaseQueue_, so a sound that ends during this pass is released in the
// next one, not from within its own callback.
void OrvelClientImpl::Update() {
  qon::ScopedLock lock(OrvelAudioLock());
  std::vector<mixer::SoundId> queue;
  // Swapping empties the shared queue in one step, so the loop walks a private list that later
  // additions cannot disturb.
  queue.swap(releaseQueue_);
  for (mixer::SoundId id : queue) {
    // The queue holds ids instead of pointers, so each sound is looked up again here and one that
    // is no longer found is skipped.
    mixer::Sound* sound = system_.FindSound(id);
    if (sound && !sound->GetSubSoundParent()) system_.ReleaseSound(sound);  // sub-sounds of a bank stay
  }
  system_.Update();
}

// ---- groups and volumes

mixer::ChannelGroup* OrvelClientImpl::Group(const char* path) {
  const std::string p = path;
  if (p == "Music") return music_;
  if (p == "Voice") return voice_;
  if (p == "SFX") return sfx_;
  if (p == "Music/Classic") return groupTable_[kGroupClassic];
  if (p == "Music/HQ") return groupTable_[kGroupHq];
  if (p == "Voice/InGame") return groupTable_[kGroupVoiceInGame];
  if (p == "Voice/Commentary") return groupTable_[kGroupCommentary];
  if (p == "SFX/InGame") return groupTable_[kGroupSfxInGame];
  if (p == "SFX/InMenu") return groupTable_[kGroupSfxInMenu];
  return nullptr;
}

void OrvelClientImpl::StopSpeechIfPlaying() {
  qon::ScopedLock lock(OrvelAudioLock());
  if (speechFlag_ && groupTable_[kGroupVoiceInGame]) groupTable_[kGroupVoiceInGame]->Stop();
  // Cleared here without waiting for VoiceEnded, so IsSpeechPlaying answers false as soon as this
  // returns.
  speechFlag_ = 0;
}

void OrvelClientImpl::StopSfxGroup() {
  qon::ScopedLock lock(OrvelAudioLock());
  if (sfx_) sfx_->Stop();
}

// Unlike StopSpeechIfPlaying, this stops the voice-line group whatever the flag says.
void OrvelClientImpl::StopSpeech() {
  qon::ScopedLock lock(OrvelAudioLock());
  if (groupTable_[kGroupVoiceInGame]) groupTable_[kGroupVoiceInGame]->Stop();
  speechFlag_ = 0;
}

void OrvelClientImpl::StopMusicGroup() {
  qon::ScopedLock lock(OrvelAudioLock());
  if (music_) music_->Stop();
}

bool OrvelClientImpl::IsSpeechPlaying() { return speechFlag_ != 0; }

void OrvelClientImpl::SetMusicQuality(int mode) {
  qon::ScopedLock lock(OrvelAudioLock());
  for (int index = kGroupClassic; index <= kGroupHq; ++index) {
    mixer::ChannelGroup* group = groupTable_[static_cast<size_t>(index)];
    if (!group) continue;
    FadeGroup(group, group->GetAudibility(), index == musicQuality ? 1.0f : 0.0f, 0.5f);
  }
  musicModeCopy = mode;
}

void OrvelClientImpl::SetMusicVolume(float percent) {
  qon::ScopedLock lock(OrvelAudioLock());
  // Percent to a linear factor: 75 becomes 0.75. Nothing is clamped here, so the range is up to
  // the caller.
  if (music_) music_->SetVolume(percent / 100.0f);
}

void OrvelClientImpl::SetSfxVolume(float percent) {
  qon::ScopedLock lock(OrvelAudioLock());
  if (sfx_) sfx_->SetVolume(percent / 100.0f);
}

void OrvelClientImpl::SetVoiceVolume(float percent) {
  qon::ScopedLock lock(OrvelAudioLock());
  if (voice_) voice_->SetVolume(percent / 100.0f);
}

// Sets the voice-line group beneath "Voice" and leaves the commentary group's own volume alone,
// whereas SetVoiceVolume sets their common parent.
void OrvelClientImpl::SetSpeechVolume(float percent) {
  qon::ScopedLock lock(OrvelAudioLock());
  if (groupTable_[kGroupVoiceInGame]) groupTable_[kGroupVoiceInGame]->SetVolume(percent / 100.0f);
}

// ---- fades: from a level to a level over seconds on the output clock. A new
// fade replaces the points still ahead of an earlier one.

void OrvelClientImpl::FadeChannel(const mixer::Channel& channel, float from, float to, float seconds, bool stopAtEnd) {
  if (channel.IsNull() || !channel.IsPlaying()) return;
  const uint64_t now = channel.GetDspClock();
  // Seconds become samples on the channel's clock: at a rate of 48000, 0.5 s is 24000 samples, so
  // a fade begun at clock 100000 ends at 124000.
  const uint64_t end = now + static_cast<uint64_t>(static_cast<double>(system_.GetSoftwareRate()) * seconds);
  // The parameter is const, so the fade is set through a copy of the handle, which refers to the
  // same playing channel.
  mixer::Channel target = channel;
  target.RemoveFadePoints(now, UINT64_MAX);
  target.AddFadePoint(now, from);
  target.AddFadePoint(end, to);
  // The clock of the last fade point is also the stop time, so the channel is not cut before the
  // fade has run out.
  if (stopAtEnd) target.SetDelay(0, end, true);
}

void OrvelClientImpl::FadeGroup(mixer::ChannelGroup* group, float from, float to, float seconds) {
  if (!group) return;
  const uint64_t now = group->GetDspClock();
  const uint64_t end = now + static_cast<uint64_t>(static_cast<double>(system_.GetSoftwareRate()) * seconds);
  // Old points from now on go first; left in place, they would mix an earlier fade's levels into
  // this one.
  group->RemoveFadePoints(now, UINT64_MAX);
  group->AddFadePoint(now, from);
  group->AddFadePoint(end, to);
}

// ---- effect paths

int OrvelClientImpl::RoomSubstitution(int index) const {
  const int room = AudioCurrentRoom();
  if (index == 190 && room == 29) return 114;  // "Drop_Coffee"
  if (index == 190 && room == 42) return 115;  // "Drop_MagnifyingGlass"
  if (index == 227 && room == 51) return 119;  // "Kennels_ForceField"
  return index;
}

// An effect without a record may start any number of times. The limit lock is dropped on return,
// so the answer stays good for a start only while the caller holds the audio lock, as
// PlayEffectSubSound does.
bool OrvelClientImpl::CanStartInstance(int index) {
  qon::ScopedLock lock(limitLock_);
  const LimitRecord* record = limits_.FindValue(limitKey(kKindSubSound, static_cast<uint32_t>(index)));
  return !record || record->count < record->limit;
}

// Sounds without a limit record are not tracked, so their later callbacks find nothing to release.
void OrvelClientImpl::CountInstance(const mixer::Channel& channel, uint64_t key) {
  LimitRecord* record = limits_.FindValue(key);
  if (!record) return;
  ++record->count;
  counted_.push_back(CountedInstance{channel.Value(), key});
}

// Gives back the count held by a channel, at most once. Removing the entry is what ensures this:
// after the sync point has released it, the end event of the same channel finds no match and the
// count is not lowered twice.
void OrvelClientImpl::ReleaseInstance(uint32_t channel) {
  qon::ScopedLock lock(limitLock_);
  for (size_t i = 0; i < counted_.size(); ++i) {
    if (counted_[i].channel != channel) continue;
    if (LimitRecord* record = limits_.FindValue(counted_[i].limitKey)) {
      if (record->count > 0) --record->count;
    }
    counted_.erase(counted_.begin() + static_cast<long>(i));
    return;
  }
}

bool OrvelClientImpl::PlayEffectSubSound(int index, int target, EffectPlay* play) {
  qon::ScopedLock lock(OrvelAudioLock());
  *play = EffectPlay();
  if (target != 0 && target != 1) return false;
  // Target 0 gives index 4, "SFX/InGame", and target 1 gives index 5, "SFX/InMenu"; the check
  // above keeps the sum inside the table.
  mixer::ChannelGroup* group = groupTable_[static_cast<size_t>(kGroupSfxInGame + target)];
  // This comes before the limit and sound checks, so a refused game effect has still stopped the
  // one before it.
  if (target == 0 && group) group->Stop();  // one game effect at a time
  index = RoomSubstitution(index);
  mixer::Sound* sound = effectsBank_ ? effectsBank_->GetSubSound(index) : nullptr;
  if (!CanStartInstance(index) || !sound) return false;
  mixer::Channel channel;
  // Started paused, so the user data and callback are in place before anything is heard, and the
  // caller can set a volume before unpausing.
  system_.PlaySound(sound, group, true, &channel);
  if (channel.IsNull()) return false;
  channel.SetUserData(static_cast<uint64_t>(kGroupSfxInGame + target));
  channel.SetCallback(EffectEvent);
  play->channel = channel;
  play->sound = sound;
  qon::ScopedLock limits(limitLock_);
  // Counted after the channel is known to exist, since a failed start would raise no callback to
  // give the count back.
  CountInstance(channel, limitKey(kKindSubSound, static_cast<uint32_t>(index)));
  return true;
}

// Plays a random member of a sound group, limited by the group's record and not by the member's
// own. Unlike PlayEffectSubSound, it does not stop the target group first, and it holds the limit
// lock from the check through to the count.
bool OrvelClientImpl::PlayGroupVariant(int soundGroup, int target, EffectPlay* play) {
  qon::ScopedLock lock(OrvelAudioLock());
  *play = EffectPlay();
  if (target != 0 && target != 1) return false;
  if (soundGroup < 0 || soundGroup >= static_cast<int>(soundGroups_.size())) return false;
  qon::ScopedLock limits(limitLock_);
  const uint64_t key = limitKey(kKindSoundGroup, static_cast<uint32_t>(soundGroup));
  const LimitRecord* record = limits_.FindValue(key);
  if (!record || record->count >= record->limit) return false;  // a group without a record never plays
  mixer::SoundGroup* group = soundGroups_[static_cast<size_t>(soundGroup)];
  const int members = group->GetNumSounds();
  // An empty group must leave here, as the remainder by zero below is undefined.
  if (members == 0) return false;
  // The remainder picks the member: with 5 members, a random value of 7 gives index 2.
  mixer::Sound* sound = group->GetSound(qon::Random::Next() % members);
  mixer::Channel channel;
  system_.PlaySound(sound, groupTable_[static_cast<size_t>(kGroupSfxInGame + target)], true, &channel);
  if (channel.IsNull()) return false;
  channel.SetUserData(static_cast<uint64_t>(kGroupSfxInGame + target));
  channel.SetCallback(EffectEvent);
  play->channel = channel;
  play->sound = sound;
  CountInstance(channel, key);
  return true;
}

// ---- channel callbacks (run inside Update)

void OrvelClientImpl::VoiceEnded(const mixer::ChannelEvent& event) {
  OrvelClientImpl* client = g_instance;
  if (!client || event.type != mixer::ChannelEventType::kEnd) return;
  qon::ScopedLock lock(OrvelAudioLock());
  client->releaseQueue_.push_back(event.sound);
  // A line cut by the next one ends after the next one started: only the end
  // of the latest line clears the flag.
  if (event.channel == client->voiceChannel_.Value()) client->speechFlag_ = 0;
}

void OrvelClientImpl::CommentaryEnded(const mixer::ChannelEvent& event) {
  OrvelClientImpl* client = g_instance;
  if (!client || event.type != mixer::ChannelEventType::kEnd) return;
  qon::ScopedLock lock(OrvelAudioLock());
  client->releaseQueue_.push_back(event.sound);
  // PlayCommentary stops the old commentary before starting the next, so the old one's end can
  // arrive when the new handle is already stored. Comparing handles keeps that late event from
  // marking the new commentary as finished.
  if (event.channel == client->commentaryChannel_.Value()) {
    client->commentaryFlag_ = 0;
    client->commentaryChannel_ = mixer::Channel();
  }
}

// The event type is not tested, as either kind described below may release the count;
// ReleaseInstance copes with receiving both.
void OrvelClientImpl::EffectEvent(const mixer::ChannelEvent& event) {
  OrvelClientImpl* client = g_instance;
  if (!client) return;
  // The sync point frees the instance; so does an end before it (a stopped
  // effect must not keep its limit taken).
  client->ReleaseInstance(event.channel);
}

// ---- lookups

uint32_t OrvelClientImpl::Lookup(const NameMap& map, const char* name) {
  if (!name) return UINT32_MAX;
  const uint32_t hash = qon::HashName(name);
  const uint32_t position = map.LowerBound(hash);
  // LowerBound gives the first key not below the hash, so both tests are needed. With keys 10 and
  // 20, hash 15 lands on 20 and fails the comparison, while hash 25 lands past the end, where
  // there is no key to read.
  if (position >= map.Count() || map.KeyAt(position) != hash) return UINT32_MAX;
  return map.ValueAt(position);
}

uint32_t OrvelClientImpl::EffectIndex(const char* name) { return Lookup(effectsMap_, name); }
uint32_t OrvelClientImpl::MusicIndex(const char* name) { return Lookup(musicMap_, name); }
uint32_t OrvelClientImpl::VoiceIndex(const char* name) { return Lookup(voiceMap_, name); }

// Here 0 means limited but with no count held, and -1 means no limit record. The index is used as
// given, without the room substitution.
int OrvelClientImpl::LimitCount(int index) {
  qon::ScopedLock lock(limitLock_);
  const LimitRecord* record = limits_.FindValue(limitKey(kKindSubSound, static_cast<uint32_t>(index)));
  return record ? record->count : -1;
}

int OrvelClientImpl::SoundGroupLimitCount(int soundGroup) {
  qon::ScopedLock lock(limitLock_);
  const LimitRecord* record = limits_.FindValue(limitKey(kKindSoundGroup, static_cast<uint32_t>(soundGroup)));
  return record ? record->count : -1;
}
