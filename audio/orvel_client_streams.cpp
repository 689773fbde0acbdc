// The stream pool over the music bank, the named music streams of the menus
// and the PCM stream of the earlier game's tone generator.
#include "audio/orvel_client_impl.h"
#include "runtime/hash_name.h"

#include <algorithm>

// Lends out pooled streams over the music bank and runs one PCM stream, filled by a callback,
// beside them. TakeEntry claims an entry, PlayMusicStream starts a sub-sound on it, and MusicEnded
// gives it back through ReleaseStreamEntry. The pool keeps ownership, so a pointer held after the
// end may already serve another sound. These methods call each other with the audio lock held, so
// the lock must allow the same thread to take it again.
OrvelClient::MusicStream* OrvelClientImpl::TakeEntry(bool loop) {
  qon::ScopedLock lock(OrvelAudioLock());
  if (!initialised_) return nullptr;
  for (MusicStream& entry : pool_) {
    if (entry.inUse) continue;
    if (!entry.stream) {
      const uint32_t mode = mixer::kMode2D | (loop ? mixer::kLoopNormal : mixer::kLoopOff);
      system_.CreateStream(kMusicBank, mode, &entry.stream);
      if (AudioDspEnabled() && entry.stream && !entry.pitchShift) system_.CreatePitchShift(&entry.pitchShift);
    }
    if (!entry.stream) return nullptr;  // no music bank: nothing can play
    entry.inUse = 1;
    return &entry;
  }
  return nullptr;
}

// Climbs from the ended sound to its topmost parent, because entries hold the whole bank stream
// while channels play a sub-sound of it. The stream stays open, which spares the next TakeEntry
// the opening.
void OrvelClientImpl::ReleaseStreamEntry(mixer::SoundId soundId) {
  qon::ScopedLock lock(OrvelAudioLock());
  mixer::Sound* top = system_.FindSound(soundId);
  while (top && top->GetSubSoundParent()) top = top->GetSubSoundParent();
  if (!top) return;
  for (MusicStream& entry : pool_) {
    if (entry.stream != top) continue;
    if (AudioDspEnabled() && entry.pitchShift) {
      entry.pitchShift->Reset();
      entry.pitchShift->DisconnectAll();
    }
    entry.inUse = 0;
    entry.channel = mixer::Channel();
  }
}

void OrvelClientImpl::MusicEnded(const mixer::ChannelEvent& event) {
  OrvelClientImpl* client = Current();
  if (!client || event.type != mixer::ChannelEventType::kEnd) return;
  qon::ScopedLock lock(OrvelAudioLock());
  // Comes before the user data is decoded, so that a stream belonging to no cue part is freed too.
  client->ReleaseStreamEntry(event.sound);
  int cue = 0;
  int part = 0;
  if (!DecodePartUserData(event.userData, &cue, &part)) return;
  MusicCue& row = client->cues_[static_cast<size_t>(cue)];
  if (part < 0 || static_cast<size_t>(part) >= row.parts.size()) return;
  MusicCuePart& record = row.parts[static_cast<size_t>(part)];
  // Clears a slot only while it still holds the channel that ended; a slot already given to a
  // newer channel survives a late end event.
  auto clearIfThis = [&](mixer::Channel& slot) {
    if (!slot.IsNull() && slot.Value() == event.channel) {
      slot = mixer::Channel();
      client->releaseQueue_.push_back(event.sound);
    }
  };
  for (mixer::Channel& slot : record.channels) clearIfThis(slot);
  for (MusicCueLayer& layer : record.layers) {
    for (mixer::Channel& slot : layer.channels) clearIfThis(slot);
  }
}

OrvelClient::MusicStream* OrvelClientImpl::PlayMusicStream(const char* name, bool startPaused, bool loop) {
  qon::ScopedLock lock(OrvelAudioLock());
  const uint32_t index = Lookup(musicMap_, name);
  if (index == UINT32_MAX) return nullptr;
  MusicStream* entry = TakeEntry(loop);
  if (!entry) return nullptr;
  mixer::Sound* sound = entry->stream->GetSubSound(static_cast<int>(index));
  mixer::Channel channel;
  if (sound) system_.PlaySound(sound, music_, startPaused, &channel);
  // Without a channel no end event will come to free the entry, so the claim is undone here.
  if (channel.IsNull()) {
    entry->inUse = 0;
    return nullptr;
  }
  // A reused stream may have been opened with the other loop mode, so the choice for this play is
  // set on the channel.
  channel.SetMode(loop ? mixer::kLoopNormal : mixer::kLoopOff);
  channel.SetCallback(MusicEnded);
  entry->subSound = sound;
  entry->channel = channel;
  return entry;
}

void OrvelClientImpl::FadeOutMusicStream(MusicStream* stream) {
  qon::ScopedLock lock(OrvelAudioLock());
  if (!stream || stream->channel.IsNull()) return;
  // Starts from the present audibility, so a fade asked for during another one carries on from the
  // level reached.
  FadeChannel(stream->channel, stream->channel.GetAudibility(), 0.0f, 0.5f, true);
}

void OrvelClientImpl::SetMusicStreamVolume(MusicStream* stream, float volume) {
  qon::ScopedLock lock(OrvelAudioLock());
  if (!stream || stream->channel.IsNull()) return;
  stream->channel.SetVolume(volume);
}

void OrvelClientImpl::SetMusicStreamPaused(MusicStream* stream, bool paused) {
  qon::ScopedLock lock(OrvelAudioLock());
  if (!stream || stream->channel.IsNull()) return;
  stream->channel.SetPaused(paused);
}

void OrvelClientImpl::FadeMusicStream(MusicStream* stream, float target, float seconds, bool stopAtEnd) {
  qon::ScopedLock lock(OrvelAudioLock());
  if (!stream || stream->channel.IsNull()) return;
  FadeChannel(stream->channel, stream->channel.GetAudibility(), target, seconds, stopAtEnd);
}

void OrvelClientImpl::PcmRead(void* data, uint32_t bytes, void* context) {
  PcmFill fill = static_cast<OrvelClientImpl*>(context)->pcmFill_.load();
  if (fill) {
    fill(data, bytes);
  } else {
    // StartPcmStream accepts a null fill; the request is then answered with zeros instead of
    // leaving the buffer unwritten.
    std::fill(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + bytes, 0);
  }
}

bool OrvelClientImpl::StartPcmStream(PcmFill fill) {
  qon::ScopedLock lock(OrvelAudioLock());
  if (pcmStream_) {  // a second start replaces the first stream
    pcmChannel_.Stop();
    system_.ReleaseSound(pcmStream_);
    pcmStream_ = nullptr;
  }
  // Set before the stream is created, so that even the earliest read finds the new fill.
  pcmFill_ = fill;
  system_.SetStreamBufferSize(8192);
  mixer::UserStreamInfo info;
  info.channels = 1;
  info.rate = 48000;
  info.bytesPerSample = 1;
  // At 48,000 one-byte mono samples a second, 2,048 bytes last about 43 ms.
  info.requestBytes = 2048;
  info.read = PcmRead;
  info.context = this;
  system_.CreateUserStream(info, mixer::kMode2D | mixer::kLoopNormal, &pcmStream_);
  if (pcmStream_) {
    system_.PlaySound(pcmStream_, nullptr, false, &pcmChannel_);  // on the master: outside "Music"
    pcmChannel_.SetLoopCount(-1);
    pcmChannel_.SetMode(mixer::kLoopNormal);
    // The "Music" group's volume does not reach this channel, so it is applied here: a musicVolume
    // of 50 gives 0.5.
    pcmChannel_.SetVolume(musicVolume / 100.0f);
  }
  // Runs even if the PCM stream could not be created; StopPcmStream brings the group back.
  if (music_) FadeGroup(music_, music_->GetAudibility(), 0.0f, 0.5f);
  return true;
}

void OrvelClientImpl::StopPcmStream() {
  qon::ScopedLock lock(OrvelAudioLock());
  // "Music" already carries the music volume: its fade goes back to full.
  if (music_) FadeGroup(music_, music_->GetAudibility(), 1.0f, 0.5f);
  // The channel is stopped before its sound is released. Both members end up empty, so a second
  // stop only repeats the fade.
  if (!pcmChannel_.IsNull()) pcmChannel_.Stop();
  pcmChannel_ = mixer::Channel();
  if (pcmStream_) system_.ReleaseSound(pcmStream_);
  pcmStream_ = nullptr;
}
