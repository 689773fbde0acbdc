#pragma once
// OrvelClientImpl: the audio client over our own mixer (audio/backend).
//
// Channel-group tree: "Music" ("Classic", "HQ": cue parts and layers; music
// streams play in "Music" itself), "Voice" ("InGame" voice lines,
// "Commentary"), "SFX" ("InGame" game effects, "InMenu" interface sounds).
// Banks: voice lines and commentary stream from their banks, effects are
// decoded into memory at Init, music plays from a pool of 32 streams of the
// music bank. Sounds are looked up by the name hashes of the bank's own
// sub-sound names.
//
// Locks: every operation takes the main audio lock (OrvelAudioLock, recursive);
// the effect-limit lock is taken only inside it. Channel callbacks run inside
// Update on the caller's thread.
//
// Index (files): orvel_client_impl.cpp start-up, groups, volumes, update,
// effect paths and callbacks; orvel_client_sounds.cpp classic sounds and the
// mapping; orvel_client_cues.cpp music cues; orvel_client_streams.cpp the
// stream pool, music streams and the PCM stream; orvel_client_playback.cpp
// commentary, named interface sounds, pause and resume.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/audio_mapping.h"
#include "audio/backend/system.h"
#include "audio/music_cue_table.h"
#include "audio/orvel_client.h"
#include "runtime/critical_section.h"
#include "runtime/sorted_map.h"

// The room number the game shell reports (255 = none).
int AudioCurrentRoom();

// A stream-pool entry; callers of the music-stream operations hold it as their handle.
struct OrvelClient::MusicStream {
  uint8_t inUse = 0;
  mixer::Sound* stream = nullptr;    // this entry's stream of the music bank, opened on first use and kept
  mixer::Sound* subSound = nullptr;
  mixer::Channel channel;
  mixer::Dsp* pitchShift = nullptr;  // only with the DSP switch on
};

class OrvelClientImpl : public OrvelClient {
 public:
  static constexpr int kStreamPoolSize = 32;
  static constexpr int kChannels = 16;
  static constexpr const char* kVoiceBank = "audio/OrvelClient_VO.fsb";
  static constexpr const char* kEffectsBank = "audio/OrvelClient_SFX.fsb";
  static constexpr const char* kCommentaryBank = "audio/OrvelClient_Commentary.fsb";
  static constexpr const char* kMusicBank = "audio/OrvelClient_Music.fsb";

  // Where Init sends the mix; the game uses the device, tests pull frames.
  explicit OrvelClientImpl(mixer::OutputMode output = mixer::OutputMode::kDevice);
  ~OrvelClientImpl() override;

  void Update() override;
  bool Init() override;
  bool StartSound(int soundNumber, int ignored) override;
  void StopSpeechIfPlaying() override;
  void StopSfxGroup() override;
  void StopSpeech() override;
  void StopMusicGroup() override;
  bool IsSpeechPlaying() override;
  bool StartMusicCue(int64_t player, int cue) override;
  void StopMusicCue(int64_t player, int cue) override;
  void SetMusicCueVolume(int64_t player, int cue, float volume) override;
  void StopAllMusicCues() override;
  void JumpMusicCue(int64_t player, int cue, int part, float milliseconds) override;
  void SetMusicCueSpeed(int64_t player, int cue, float ratio) override;
  void SetMusicCueTranspose(int64_t player, int cue, float factor) override;
  void SetMusicCueDetune(int64_t player, int cue, float factor) override;
  void SetMusicCueLayerOn(int64_t player, int cue, int layerId, int on) override;
  void SetMusicCueLayerVolume(int64_t player, int cue, int layerId, float volume) override;
  void SetMusicQuality(int mode) override;
  void SetMusicVolume(float percent) override;
  void SetSfxVolume(float percent) override;
  void SetVoiceVolume(float percent) override;
  void SetSpeechVolume(float percent) override;

  uint32_t PlayCommentary(const char* name) override;
  bool IsCommentaryPlaying() override;
  uint32_t GetCommentaryPosition() override;
  void StopCommentary() override;
  void PauseCommentary() override;
  void ResumeCommentary() override;
  bool IsCommentaryPaused() override;
  bool PlaySfxVolume(const char* name, float volume) override;
  bool PlaySfx(const char* name) override;
  void PauseVoice() override;
  void ResumeVoice() override;
  void PauseSfx() override;
  void ResumeSfx() override;
  void PauseMusic() override;
  void ResumeMusic() override;
  bool IsMusicPaused() override;

  bool StartPcmStream(PcmFill fill) override;
  void StopPcmStream() override;
  MusicStream* PlayMusicStream(const char* name, bool startPaused, bool loop) override;
  void FadeOutMusicStream(MusicStream* stream) override;
  void SetMusicStreamVolume(MusicStream* stream, float volume) override;
  void SetMusicStreamPaused(MusicStream* stream, bool paused) override;
  void FadeMusicStream(MusicStream* stream, float target, float seconds, bool stopAtEnd) override;

  void LoadAudioMapping() override;

  // What a play of an effect made.
  struct EffectPlay {
    mixer::Channel channel;
    mixer::Sound* sound = nullptr;
  };
  // Effect paths (also used by the named interface sounds): target 0 plays
  // into "SFX"/"InGame" after stopping it, 1 into "SFX"/"InMenu". The channel
  // is left paused for the caller to start.
  bool PlayEffectSubSound(int index, int target, EffectPlay* play);
  bool PlayGroupVariant(int soundGroup, int target, EffectPlay* play);  // soundGroup: 0 poster, 1 door
  bool CanStartInstance(int index);                                     // the limit check of an effect
  // The first free stream-pool entry, its stream opened on first use (loop
  // mode of that first use); null when all 32 are taken or there is no music bank.
  MusicStream* TakeStreamEntry(bool loop) { return TakeEntry(loop); }

  // For tests and tools.
  mixer::System& Mixer() { return system_; }
  mixer::ChannelGroup* Group(const char* path);  // "Music", "Music/HQ", "SFX/InMenu", ...
  const MusicCue& CueRow(int cue) const { return cues_[static_cast<size_t>(cue)]; }
  const MusicPlayer& PlayerEntry(int index) const { return players_[static_cast<size_t>(index)]; }
  const MusicStream& PoolEntry(int index) const { return pool_[static_cast<size_t>(index)]; }
  int LimitCount(int index);                     // playing count of an effect's limit record, -1 without one
  int SoundGroupLimitCount(int soundGroup);
  const AudioMappingMap& Mapping() const { return mapping_; }
  uint32_t EffectIndex(const char* name);        // UINT32_MAX when the effects map lacks it
  uint32_t MusicIndex(const char* name);
  uint32_t VoiceIndex(const char* name);
  int musicModeCopy = 1;                         // written by SetMusicQuality, read by StartMusicCue

 private:
  static void TellUnopenedBank(const char* bank, mixer::Result result);  // a line on stderr when it failed
  static void TellUnplayableSounds(const char* bank, const mixer::Sound* sounds);  // a line when some cannot play
  static void TellLostSounds(const char* bank, int lost, int count);  // a line when lost is above 0
  using NameMap = qon::SortedMap<uint32_t, uint32_t>;
  struct LimitRecord {
    int32_t kind = 0;   // 0 one sub-sound, 1 a sound group
    int32_t limit = 1;
    int32_t count = 0;
  };
  struct CountedInstance {
    uint32_t channel;   // handle value
    uint64_t limitKey;
  };

  static OrvelClientImpl* Current();  // the live client, for the channel callbacks
  static void VoiceEnded(const mixer::ChannelEvent& event);
  static void CommentaryEnded(const mixer::ChannelEvent& event);
  static void EffectEvent(const mixer::ChannelEvent& event);
  static void MusicEnded(const mixer::ChannelEvent& event);
  static void PcmRead(void* data, uint32_t bytes, void* context);

  void FillNameMap(const char* bank, NameMap* map);
  void AddEffectLimit(int index, int limit, uint32_t delayMs);
  void CreateSoundGroups();
  int RoomSubstitution(int index) const;
  void CountInstance(const mixer::Channel& channel, uint64_t limitKey);  // effect-limit lock held
  void ReleaseInstance(uint32_t channel);
  void QueueRelease(mixer::SoundId sound);
  static uint32_t Lookup(const NameMap& map, const char* name);

  MusicPlayer* FindPlayer(int64_t player);
  MusicCue* Row(int cue);
  MusicCuePart* OpenCuePart(int cue, int part);
  bool PlayMusicPart(int cue, int part, const char* name, int side, mixer::Channel* channel, bool pitchShift);
  void ApplyCuePitch(int64_t player, int cue);
  MusicStream* TakeEntry(bool loop);
  // A music channel ended: the pool entry whose stream is the top parent of
  // the sound is free again (its stream stays open for the next use).
  void ReleaseStreamEntry(mixer::SoundId sound);
  void FadeChannel(const mixer::Channel& channel, float from, float to, float seconds, bool stopAtEnd);
  void FadeGroup(mixer::ChannelGroup* group, float from, float to, float seconds);

  mixer::OutputMode output_;
  mixer::System system_;
  bool initialised_ = false;

  mixer::ChannelGroup* music_ = nullptr;
  mixer::ChannelGroup* voice_ = nullptr;
  mixer::ChannelGroup* sfx_ = nullptr;
  // Index of the groups beneath "Music", "Voice" and "SFX" in groupTable_; a
  // channel's user data names its group by this index.
  enum GroupIndex : int {
    kGroupClassic = 0,
    kGroupHq = 1,
    kGroupVoiceInGame = 2,
    kGroupCommentary = 3,
    kGroupSfxInGame = 4,
    kGroupSfxInMenu = 5,
  };
  std::array<mixer::ChannelGroup*, 6> groupTable_{};
  mixer::Channel commentaryChannel_;
  mixer::Channel voiceChannel_;  // the latest voice line: only its end clears the speech flag

  NameMap commentaryMap_, voiceMap_, effectsMap_, musicMap_;
  NameMap soundGroupMap_;                        // name hash -> index into soundGroups_
  std::vector<mixer::SoundGroup*> soundGroups_;
  uint8_t commentaryPaused_ = 0;
  uint8_t musicPaused_ = 0;

  mixer::Sound* voiceBank_ = nullptr;
  mixer::Sound* effectsBank_ = nullptr;
  mixer::Sound* commentaryBank_ = nullptr;
  mixer::Sound* pcmStream_ = nullptr;
  mixer::Channel pcmChannel_;
  std::atomic<PcmFill> pcmFill_{nullptr};
  // Written under the audio lock (the channel callbacks run inside Update on
  // the main thread), read without it.
  std::atomic<uint8_t> speechFlag_{0};
  std::atomic<uint8_t> commentaryFlag_{0};

  std::array<MusicStream, kStreamPoolSize> pool_{};
  std::array<MusicPlayer, kMusicPlayers> players_{};
  std::array<MusicCue, kMusicCueRows> cues_{};

  std::vector<mixer::SoundId> releaseQueue_;
  std::vector<uint8_t> mappingBytes_;            // the mapping file, kept for the entries' names
  AudioMappingMap mapping_;

  qon::CriticalSection limitLock_;
  qon::SortedMap<uint64_t, LimitRecord> limits_;  // key: kind << 32 | sub-sound index or sound-group index
  std::vector<CountedInstance> counted_;          // channels whose instance still holds a count
};
