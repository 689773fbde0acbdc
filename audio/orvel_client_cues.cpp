// Classic music cues on streamed parts: the eight players, part start, jumps,
// speed with pitch compensation, transpose, detune, layers and volumes.
#include <cmath>

#include "audio/format_text.h"
#include "audio/orvel_client_impl.h"

namespace {

// Plays music cues as streamed recordings, each part in a Classic and an HQ version at once, with
// optional layers on top. A player must first be registered by a start; a jump then fades out the
// old part, opens the new one paused, positions it and lets it run. Speed, transpose and detune
// are factors kept on the cue row and multiplied into one pitch value for the part's recordings.
// Commands find their part through the player's entry, so they do nothing for an unregistered
// player. Public calls nest under the same audio lock, which therefore has to be re-entrant.
constexpr const char* kSidePrefix[2] = {"Classic", "HQ"};
constexpr int kSideGroup[2] = {0, 1};  // "Music"/"Classic", "Music"/"HQ"

bool isEffectCue(int cue) { return cue == 26 || cue == 40 || cue == 41; }
// Any cue other than 26 and 40 gives 112, so call this only after isEffectCue. The caller adds 6
// in music mode 1: cue 40 plays 111 in mode 0 and 117 in mode 1.
int effectCueIndex(int cue) { return cue == 26 ? 110 : cue == 40 ? 111 : 112; }

}  // namespace

MusicPlayer* OrvelClientImpl::FindPlayer(int64_t player) {
  // A zero key marks a free entry, so it must not match one.
  if (player == 0) return nullptr;
  for (MusicPlayer& entry : players_) {
    if (entry.player == player) return &entry;
  }
  return nullptr;
}

// Gives null for cue 0, for numbers outside the table and for rows without parts, so callers need
// only one check before using the row.
MusicCue* OrvelClientImpl::Row(int cue) {
  if (cue <= 0 || cue >= kMusicCueRows) return nullptr;
  MusicCue& row = cues_[static_cast<size_t>(cue)];
  return row.parts.empty() ? nullptr : &row;
}

// Reuses the player's entry or claims the first free one, and returns false when none is left.
// Stopping a single cue keeps the entry claimed; StopAllMusicCues frees them.
bool OrvelClientImpl::StartMusicCue(int64_t player, int cue) {
  qon::ScopedLock lock(OrvelAudioLock());
  if (player == 0) return false;
  MusicPlayer* entry = FindPlayer(player);
  if (!entry) {
    for (MusicPlayer& candidate : players_) {
      if (candidate.player == 0) {
        entry = &candidate;
        entry->player = player;
        break;
      }
    }
  }
  if (!entry) return false;
  entry->cue = cue;
  entry->part = 0;
  if (isEffectCue(cue)) {
    // These cues are effects: their recording plays among the menu sounds, so a game effect keeps playing.
    EffectPlay play;
    if (PlayEffectSubSound(effectCueIndex(cue) + (musicModeCopy == 1 ? 6 : 0), 1, &play)) play.channel.SetPaused(false);
    return true;
  }
  if (MusicCue* row = Row(cue)) row->speed = 1.0f;  // a new start plays at its own speed
  StopMusicCue(player, cue);  // the music starts with the sequencer's first jump
  return true;
}

void OrvelClientImpl::StopMusicCue(int64_t player, int cue) {
  qon::ScopedLock lock(OrvelAudioLock());
  MusicPlayer* entry = FindPlayer(player);
  if (!entry) return;
  if (cue > 0 && cue < kMusicCueRows) {
    MusicCue& row = cues_[static_cast<size_t>(cue)];
    // Every jump passes through here too, so transpose and detune do not carry over to the next
    // part. The row's speed is left alone, which lets JumpMusicCue apply it again.
    row.speedCompensation = row.transpose = row.detune = 1.0f;
  }
  MusicCue* row = Row(cue);
  if (!row || static_cast<uint32_t>(entry->part) >= row->partCount || entry->part < 0) return;
  MusicCuePart& part = row->parts[static_cast<size_t>(entry->part)];
  for (int side = 0; side < 2; ++side) {
    mixer::Channel& channel = part.channels[side];
    if (!channel.IsNull()) {
      // Fading from the present audibility rather than from 1 avoids a leap in level when the part
      // is still fading in.
      FadeChannel(channel, channel.GetAudibility(), 0.0f, 1.0f, true);
      // The channel plays on until its fade ends, but with the handle cleared later volume, speed
      // and layer commands no longer reach it.
      channel = mixer::Channel();
    }
    for (MusicCueLayer& layer : part.layers) {
      mixer::Channel& layerChannel = layer.channels[side];
      if (layerChannel.IsNull()) continue;
      FadeChannel(layerChannel, layerChannel.GetAudibility(), 0.0f, 1.0f, true);
      layerChannel = mixer::Channel();
    }
  }
}

void OrvelClientImpl::SetMusicCueVolume(int64_t player, int cue, float volume) {
  qon::ScopedLock lock(OrvelAudioLock());
  MusicPlayer* entry = FindPlayer(player);
  MusicCue* row = Row(cue);
  if (!entry || !row || entry->part < 0 || static_cast<uint32_t>(entry->part) >= row->partCount) return;
  for (mixer::Channel& channel : row->parts[static_cast<size_t>(entry->part)].channels) channel.SetVolume(volume);
}

void OrvelClientImpl::StopAllMusicCues() {
  qon::ScopedLock lock(OrvelAudioLock());
  for (MusicPlayer& entry : players_) {
    // Stopping looks the player up in the table, so the entries may be cleared only after this
    // loop.
    if (entry.player != 0) StopMusicCue(entry.player, entry.cue);
  }
  players_ = {};
}

// Starts one recording paused on a pooled stream entry, so that the caller can set volume, fade
// and position before anything is heard. On failure the out channel is left empty.
bool OrvelClientImpl::PlayMusicPart(int cue, int part, const char* name, int side, mixer::Channel* out, bool pitchShift) {
  *out = mixer::Channel();
  const uint32_t index = Lookup(musicMap_, name);
  if (index == UINT32_MAX) return false;  // a part or layer the bank lacks plays nothing
  MusicStream* entry = TakeEntry(false);
  if (!entry) return false;
  mixer::Sound* sound = entry->stream->GetSubSound(static_cast<int>(index));
  mixer::Channel channel;
  if (sound) system_.PlaySound(sound, groupTable_[static_cast<size_t>(kSideGroup[side])], true, &channel);
  if (channel.IsNull()) {
    entry->inUse = 0;  // nothing plays on it: the entry goes back at once
    return false;
  }
  channel.SetCallback(MusicEnded);
  const MusicCue& row = cues_[static_cast<size_t>(cue)];
  if (static_cast<uint32_t>(part) < row.partCount) channel.SetUserData(PartUserData(cue, part));
  if (AudioDspEnabled() && pitchShift && entry->pitchShift) {
    // Pool entries are reused, so the unit may still hold the sound and pitch of an earlier part.
    entry->pitchShift->Reset();
    entry->pitchShift->SetActive(true);
    entry->pitchShift->SetParameterFloat(mixer::Dsp::kPitch, 1.0f);
    entry->pitchShift->SetParameterFloat(mixer::Dsp::kFftSize, 4096.0f);
    // ApplyCuePitch fetches the unit from this same index 0.
    channel.AddDsp(0, entry->pitchShift);
  }
  entry->subSound = sound;
  entry->channel = channel;
  *out = channel;
  return true;
}

// Returns the record even if the bank lacks its recordings, and the jump then still makes that
// part current. Null means only that the cue or part number is not in the table.
MusicCuePart* OrvelClientImpl::OpenCuePart(int cue, int part) {
  MusicCue* row = Row(cue);
  if (!row || part < 0 || static_cast<uint32_t>(part) >= row->partCount) return nullptr;
  MusicCuePart& record = row->parts[static_cast<size_t>(part)];
  char name[256];
  for (int side = 0; side < 2; ++side) {
    FormatText(name, sizeof(name), "%s_%s_%02i", kSidePrefix[side], row->name, part);
    mixer::Channel channel;
    if (PlayMusicPart(cue, part, name, side, &channel, true)) {
      channel.SetVolume(1.0f);
      FadeChannel(channel, 0.0f, 1.0f, 0.25f, false);
      record.channels[side] = channel;
    }
    for (size_t i = 0; i < record.layers.size(); ++i) {
      // Layer names add the id to the part's name: side Classic, cue CONVHALL, part 0 and layer 12
      // give "Classic_CONVHALL_00_12". The ids and layers are parallel arrays sharing one index.
      FormatText(name, sizeof(name), "%s_%s_%02i_%i", kSidePrefix[side], row->name, part, record.layerIds[i]);
      mixer::Channel layerChannel;
      if (PlayMusicPart(cue, part, name, side, &layerChannel, false)) {
        layerChannel.SetVolume(1.0f);
        FadeChannel(layerChannel, 0.0f, 1.0f, 0.25f, false);
        record.layers[i].channels[side] = layerChannel;
      }
    }
  }
  return &record;
}

void OrvelClientImpl::JumpMusicCue(int64_t player, int cue, int part, float milliseconds) {
  qon::ScopedLock lock(OrvelAudioLock());
  if (isEffectCue(cue)) return;
  MusicPlayer* entry = FindPlayer(player);
  if (!entry || !Row(cue)) return;
  // The classic player keeps its speed across a jump; the new part must too,
  // or its recording runs out (or is cut) before the player reaches its end.
  const float speed = Row(cue)->speed;
  StopMusicCue(player, cue);
  // A part the cue lacks: the playing part has stopped; nothing opens and the
  // current part stays what it was.
  MusicCuePart* record = OpenCuePart(cue, part);
  if (!record) return;
  MusicCue* row = Row(cue);
  // Fractions are dropped, so 5250.9 becomes 5250; negative values and NaN start at 0.
  const uint32_t position = milliseconds > 0.0f ? static_cast<uint32_t>(milliseconds) : 0;
  for (int side = 0; side < 2; ++side) {
    mixer::Channel& channel = record->channels[side];
    if (!channel.IsNull()) {
      channel.SetPosition(position);
      channel.SetPaused(false);
    }
    for (MusicCueLayer& layer : record->layers) {
      const float volume = layer.volume;
      mixer::Channel& layerChannel = layer.channels[side];
      if (layerChannel.IsNull()) continue;
      uint32_t layerPosition = position;
      if (mixer::Sound* sound = layerChannel.GetCurrentSound()) {
        // Layers shorter than the part loop into place; a layer of no length starts at 0.
        const uint32_t length = sound->GetLengthMs();
        // A jump to 5250 ms puts a layer of 1000 ms at 250.
        layerPosition = length > 0 ? position % length : 0;
      }
      // A layer that cannot be positioned stays paused instead of playing out of step with its
      // part.
      if (layerChannel.SetPosition(layerPosition) == mixer::Result::kOk) {
        layerChannel.SetPaused(false);
        layerChannel.SetVolume(volume);
      }
    }
  }
  // Both part numbers must be set before the calls below: the setters find the part through the
  // entry, ApplyCuePitch through the row.
  row->currentPart = part;
  entry->part = part;
  if (record->speedPending) {
    // Cleared before the call, because the setter raises the flag again if the Classic recording
    // did not open.
    record->speedPending = 0;
    SetMusicCueSpeed(player, cue, record->pendingSpeed);
  } else if (speed != 1.0f) {
    SetMusicCueSpeed(player, cue, speed);
  }
  // Runs after the layers got their stored volumes, since otherwise those would undo the silence
  // this change brings.
  if (record->layerChangePending) {
    record->layerChangePending = 0;
    SetMusicCueLayerOn(player, cue, record->pendingLayerId, record->pendingLayerValue);
  }
}

void OrvelClientImpl::SetMusicCueSpeed(int64_t player, int cue, float ratio) {
  qon::ScopedLock lock(OrvelAudioLock());
  // Written as a negated comparison so that NaN is refused along with ratios below 0.3.
  if (!(ratio >= 0.3f)) return;
  MusicPlayer* entry = FindPlayer(player);
  MusicCue* row = Row(cue);
  if (!entry || !row || entry->part < 0 || static_cast<uint32_t>(entry->part) >= row->partCount) return;
  MusicCuePart& record = row->parts[static_cast<size_t>(entry->part)];
  // Stored before looking at the channels, so the next jump carries the speed on even if nothing
  // plays now.
  row->speed = ratio;
  // There is no return here: the HQ recording may be playing without the Classic one and still
  // takes the new rate.
  if (record.channels[0].IsNull()) {
    record.pendingSpeed = ratio;
    record.speedPending = 1;
  }
  for (mixer::Channel& channel : record.channels) {
    if (channel.IsNull()) continue;
    channel.SetPaused(false);
    mixer::Sound* sound = channel.GetCurrentSound();
    if (!sound) continue;
    const float frequency = sound->GetDefaultFrequency();
    if (!(frequency > 0.0f)) continue;  // no rate to scale: the speed stays as it is
    const float changed = frequency * ratio;
    channel.SetFrequency(changed);
    // A changed rate shifts the pitch as well, and this factor cancels it: 8000 Hz at ratio 0.5
    // plays at 4000 Hz with compensation 2. Layers have no pitch unit and keep their own rate.
    row->speedCompensation = frequency / changed;
    ApplyCuePitch(player, cue);
  }
}

void OrvelClientImpl::SetMusicCueTranspose(int64_t player, int cue, float factor) {
  qon::ScopedLock lock(OrvelAudioLock());
  MusicPlayer* entry = FindPlayer(player);
  MusicCue* row = Row(cue);
  if (!entry || !row || entry->part < 0 || static_cast<uint32_t>(entry->part) >= row->partCount) return;
  // Replaces the earlier factor instead of multiplying onto it, so repeated calls do not add up.
  row->transpose = factor;
  ApplyCuePitch(player, cue);
}

void OrvelClientImpl::SetMusicCueDetune(int64_t player, int cue, float factor) {
  qon::ScopedLock lock(OrvelAudioLock());
  MusicPlayer* entry = FindPlayer(player);
  MusicCue* row = Row(cue);
  if (!entry || !row || entry->part < 0 || static_cast<uint32_t>(entry->part) >= row->partCount) return;
  row->detune = factor;
  ApplyCuePitch(player, cue);
}

void OrvelClientImpl::ApplyCuePitch(int64_t, int cue) {
  if (!AudioDspEnabled()) return;
  qon::ScopedLock lock(OrvelAudioLock());
  MusicCue* row = Row(cue);
  if (!row || row->currentPart < 0 || static_cast<uint32_t>(row->currentPart) >= row->partCount) return;
  // With transpose 1.5, speed 2 (compensation 0.5) and detune 1.25 the unit gets 0.9375.
  const float pitch = row->transpose * row->speedCompensation * row->detune;
  for (mixer::Channel& channel : row->parts[static_cast<size_t>(row->currentPart)].channels) {
    if (channel.IsNull()) continue;
    if (mixer::Dsp* dsp = channel.GetDsp(0)) dsp->SetParameterFloat(mixer::Dsp::kPitch, pitch);
  }
}

void OrvelClientImpl::SetMusicCueLayerOn(int64_t player, int cue, int layerId, int on) {
  qon::ScopedLock lock(OrvelAudioLock());
  MusicPlayer* entry = FindPlayer(player);
  MusicCue* row = Row(cue);
  if (!entry || !row || entry->part < 0 || static_cast<uint32_t>(entry->part) >= row->partCount) return;
  MusicCuePart& record = row->parts[static_cast<size_t>(entry->part)];
  if (record.channels[0].IsNull()) {
    // There is one slot per part, so a second change before the jump replaces the first, even for
    // another layer.
    record.pendingLayerId = layerId;
    record.pendingLayerValue = on;
    record.layerChangePending = 1;
    return;
  }
  // The layer falls silent either way; its volume command or the next jump gives it a level.
  for (size_t i = 0; i < record.layers.size(); ++i) {
    if (record.layerIds[i] != layerId) continue;
    record.layers[i].on = on != 0 ? 1 : 0;
    // Only the channels are silenced; the stored layer volume stays, and the next jump into this
    // part applies it.
    for (mixer::Channel& channel : record.layers[i].channels) channel.SetVolume(0.0f);
  }
}

void OrvelClientImpl::SetMusicCueLayerVolume(int64_t player, int cue, int layerId, float volume) {
  qon::ScopedLock lock(OrvelAudioLock());
  MusicPlayer* entry = FindPlayer(player);
  MusicCue* row = Row(cue);
  if (!entry || !row || entry->part < 0 || static_cast<uint32_t>(entry->part) >= row->partCount) return;
  MusicCuePart& record = row->parts[static_cast<size_t>(entry->part)];
  for (size_t i = 0; i < record.layers.size(); ++i) {
    if (layerId != kAllLayers && record.layerIds[i] != layerId) continue;
    // Kept in the record as well, so a volume set before the part opens takes effect at its jump
    // without a pending flag.
    record.layers[i].volume = volume;
    for (mixer::Channel& channel : record.layers[i].channels) channel.SetVolume(volume);
  }
}
