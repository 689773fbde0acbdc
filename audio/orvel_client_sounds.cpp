// Classic sound numbers: the audio mapping file and StartSound.
#include "audio/audio_mapping_format.h"
#include "audio/orvel_client_impl.h"
#include "runtime/io/file_stream.h"
#include "runtime/io/ifile.h"
#include "runtime/io/path.h"

// Turns a classic sound number into a voice line, an effect or both. LoadAudioMapping fills the
// number table from a file; StartSound looks a number up there, then finds its hashed names in the
// bank maps. Both hold the audio lock. The result reports the effect alone, so a number that
// starts only a voice line returns false.
void OrvelClientImpl::LoadAudioMapping() {
  qon::ScopedLock lock(OrvelAudioLock());
  qon::FileStream stream;
  if (!stream.Open(qon::Path(audiomap::kFileName), qon::OpenExisting)) return;
  const uint32_t size = stream.GetSize();
  std::vector<uint8_t> bytes(size);
  const uint32_t read = size > 0 ? stream.Read(bytes.data(), size) : 0;
  stream.Close();
  if (read != size) return;  // a short read leaves the mapping as it was
  mappingBytes_ = std::move(bytes);
  ParseAudioMapping(mappingBytes_, &mapping_);
}

bool OrvelClientImpl::StartSound(int soundNumber, int) {
  qon::ScopedLock lock(OrvelAudioLock());
  const AudioMappingEntry* found = mapping_.FindValue(static_cast<uint32_t>(soundNumber));
  if (!found) return false;
  const AudioMappingEntry entry = *found;
  mixer::ChannelGroup* voiceGroup = groupTable_[kGroupVoiceInGame];

  // Voice: a new line cuts the one that plays.
  if (!entry.classicEffect && voiceGroup) voiceGroup->Stop();
  const uint32_t voiceKey = germanVoice == 1 ? entry.germanHash : entry.primaryHash;
  const uint32_t voiceIndex = voiceMap_.Find(voiceKey) < voiceMap_.Count() ? *voiceMap_.FindValue(voiceKey) : UINT32_MAX;
  mixer::Sound* line = voiceBank_ && voiceIndex != UINT32_MAX ? voiceBank_->GetSubSound(static_cast<int>(voiceIndex)) : nullptr;
  if (line) {
    mixer::Channel channel;
    // Starts paused, so that the group tag and the end callback are in place before the line is
    // heard.
    system_.PlaySound(line, voiceGroup, true, &channel);
    if (!channel.IsNull()) {
      channel.SetUserData(kGroupVoiceInGame);
      channel.SetCallback(VoiceEnded);
      channel.SetPaused(false);
      speechFlag_ = 1;
      voiceChannel_ = channel;
    }
  }

  // Effect: runs whether or not a line started.
  const uint32_t effectKey = effectsQuality == 1 ? entry.nameHash : entry.primaryHash;
  // For "sfx_57" the key is the hash of that name at quality 1 and of "classic_sfx_57" otherwise,
  // so each recording is its own bank entry.
  const uint32_t* effectIndex = effectsMap_.FindValue(effectKey);
  if (!effectIndex) return false;
  EffectPlay play;
  if (!PlayEffectSubSound(static_cast<int>(*effectIndex), 0, &play)) return false;
  play.channel.SetPaused(false);
  return true;
}
