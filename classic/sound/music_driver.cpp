/*
 * Runs music playback as a table of entry points over a fixed set of player slots held in the
 * shared sound system state. Starting a sound claims a slot, resets it and hands it to the
 * sequencer, which the timer entry then advances together with held notes and fades. Commands name
 * a sound rather than a slot, so they are first resolved to the one slot playing it. Settings are
 * kept in the slot and then pushed to its parts through the port, with channel 16 meaning all of
 * them. After terminate, the timer stays blocked until init has run again.
 */
#include "classic/sound/music_driver.h"

#include <algorithm>
#include <cstring>

#include "classic/host/host_hooks.h"
#include "classic/sound/music_internal.h"
#include "classic/sound/sound_format.h"
#include "classic/sound/sound_system.h"

namespace vrask {

// Sections: players, player values, groups, the numbered commands, the driver
// entries.

namespace {

namespace sf = sound_format;

MusicDriverState& md() { return soundSystem().music; }
SequencePlayer& player(int index) { return soundSystem().music.players[index]; }

const DeviceEntry kDevice{{'G', 'M', 'D', ' '}, 0};

bool hasMusic(int sound) { return static_cast<bool>(findSoundChunk(sound, sf::kTagMDhd, 0)); }

// The single playing player of the sound; -1 when none or several.
int onlyPlayerOf(int sound) {
  int found = -1;
  for (int p = 0; p < kPlayerCount; ++p) {
    if (player(p).state != 1 || player(p).sound != sound) continue;
    if (found >= 0) return -1;
    found = p;
  }
  return found;
}

// Clamps before narrowing, since 300 cast straight to a byte would become 44. Priority, pan and
// detune all clamp like this, while player volume and transpose reject an out-of-range value with
// -1.
int setPriority(int p, int priority) {
  SequencePlayer& pl = player(p);
  pl.priority = static_cast<uint8_t>(std::clamp(priority, 0, 255));
  partPriority(p, kEveryPart, pl.priority);
  return 0;
}

int setPan(int p, int pan) {
  SequencePlayer& pl = player(p);
  pl.pan = static_cast<int8_t>(std::clamp(pan, -64, 63));
  partPan(p, kEveryPart, pl.pan);
  return 0;
}

int setDetune(int p, int detune) {
  SequencePlayer& pl = player(p);
  pl.detune = static_cast<int8_t>(std::clamp(detune, -128, 127));
  partDetune(p, kEveryPart, pl.detune);
  return 0;
}

// Moves by whole octaves, so the note name is kept. The range must span at least 12 values, or no
// octave shift might land in it; -7 to 7 has 15.
int wrapOctaves(int value, int low, int high) {
  while (value < low) value += 12;
  while (value > high) value -= 12;
  return value;
}

// Parameter reads (command 0): channel-wise ones need a channel 0-15.
int readParameter(int p, int parameter, int channel) {
  // Signed settings are returned as unsigned bytes, so a pan of -1 reads as 255 and cannot be
  // confused with the -1 that reports failure. Parameters 14-17 give 129 when the player has no
  // part on the channel; the lookup does not create one.
  const SequencePlayer& pl = player(p);
  const bool perChannel = (parameter >= 14 && parameter <= 17) || parameter >= 20;
  if (perChannel && (channel < 0 || channel >= kMidiChannelCount)) return -1;
  const int partIndex = perChannel && parameter <= 17 ? findPlayerPart(p, channel) : -1;
  const PlayerPart* part = partIndex >= 0 ? &soundSystem().port.parts[partIndex] : nullptr;
  switch (parameter) {
    case 0: return pl.priority;
    case 1: return pl.volume;
    case 2: return static_cast<uint8_t>(pl.pan);
    case 3: return static_cast<uint8_t>(pl.transpose);
    case 4: return static_cast<uint8_t>(pl.detune);
    case 14: return part ? part->on : 129;
    case 15: return part ? part->partVolume : 129;
    case 16: return part ? part->program : 129;
    case 17: return part ? static_cast<uint8_t>(part->partTranspose) : 129;
    case 18: return pl.hooks[kHookJump];
    case 19: return pl.hooks[kHookTranspose];
    case 20: return pl.hooks[kHookPartOn + channel];
    case 21: return pl.hooks[kHookPartVolume + channel];
    case 22: return pl.hooks[kHookProgram + channel];
    case 23: return pl.hooks[kHookPartTranspose + channel];
    default: return parameter >= 5 && parameter <= 13 ? sequencerQuery(p, parameter) : -1;
  }
}

// Only the low byte of the value is stored. Kinds 0 and 1 ignore the channel; kinds 2-5 each
// address a block of 16 bytes, which channel 16 fills whole. Another channel outside 0-15 changes
// nothing and still returns 0.
int setHook(int p, int kind, int value, int channel) {
  uint8_t* hooks = player(p).hooks;
  const uint8_t byte = static_cast<uint8_t>(value);
  switch (kind) {
    case 0: hooks[kHookJump] = byte; return 0;
    case 1: hooks[kHookTranspose] = byte; return 0;
    case 2:
    case 3:
    case 4:
    case 5: {
      static const int kBase[6] = {0, 0, kHookPartOn, kHookPartVolume, kHookProgram, kHookPartTranspose};
      if (channel == kEveryPart) {
        std::fill(hooks + kBase[kind], hooks + kBase[kind] + kMidiChannelCount, byte);
      } else if (channel >= 0 && channel < kMidiChannelCount) {
        hooks[kBase[kind] + channel] = byte;
      }
      return 0;
    }
    default: return -1;
  }
}

// Command 25: player b takes over player a's parts and settings.
int handOver(int fromSound, int toSound) {
  const int a = onlyPlayerOf(fromSound);
  const int b = onlyPlayerOf(toSound);
  if (a < 0 || b < 0) return -1;
  // Must come before the list head is overwritten below, or the parts b already held would no
  // longer be reachable through its list and could not go back to the pool.
  releasePlayerParts(b);
  SequencePlayer& from = player(a);
  SequencePlayer& to = player(b);
  to.parts = from.parts;
  std::copy(std::begin(from.channelParts), std::end(from.channelParts), std::begin(to.channelParts));
  from.parts = -1;  // the list is b's now: a keeps no parts
  std::fill(std::begin(from.channelParts), std::end(from.channelParts), -1);
  // Needs the new list head in place, because it walks b's list to rewrite the owner of each part.
  relinkPartOwners(b);
  to.group = from.group;
  to.priority = from.priority;
  to.volume = from.volume;
  to.effectiveVolume = from.effectiveVolume;
  to.pan = from.pan;
  to.transpose = from.transpose;
  to.detune = from.detune;
  // The jump and transpose hooks stay b's own: they are saved here, overwritten by the block copy
  // and put back. The per-channel hooks come from a, matching the parts that moved.
  const uint8_t jump = to.hooks[kHookJump];
  const uint8_t transpose = to.hooks[kHookTranspose];
  std::memcpy(to.hooks, from.hooks, kPlayerHookBytes);
  to.hooks[kHookJump] = jump;
  to.hooks[kHookTranspose] = transpose;
  return 0;
}

int playerCommand(int number, int p, const int* a) {
  switch (number) {
    case 0: return readParameter(p, a[1], a[2]);
    case 1: return setPriority(p, a[1]);
    case 2: return setPlayerVolume(p, a[1]);
    case 3: return setPan(p, a[1]);
    case 4: return setPlayerTranspose(p, a[1], a[2]);
    case 5: return setDetune(p, a[1]);
    case 11: return partOn(p, a[1], a[2]);
    case 13: return startFade(p, a[1], a[2]);
    case 22: return partVolume(p, a[1], a[2]);
    default: return -1;
  }
}

int sequencerCommand(int number, int s, const int* a) {
  switch (number) {
    case 6: return setSpeed(s, a[1]);
    case 7: return sequencerJump(s, a[1], a[2], a[3]);
    case 8: return sequencerScanJump(s, a[1], a[2], a[3]);
    case 9: return setLoop(s, a[1], a[2], a[3], a[4], a[5]);
    case 10: return clearLoop(s);
    default: return -1;
  }
}

// Commands that act on a player fail with -1 when no player, or more than one, is playing the
// sound in a[0]. The others use a[0] in their own way and need no playing sound here.
int command(int number, const int* a) {
  switch (number) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 11: case 13: case 22: {
      const int p = onlyPlayerOf(a[0]);
      return p < 0 ? -1 : playerCommand(number, p, a);
    }
    case 6: case 7: case 8: case 9: case 10: {
      const int p = onlyPlayerOf(a[0]);
      return p < 0 ? -1 : sequencerCommand(number, p, a);
    }
    case 12: {
      const int p = onlyPlayerOf(a[0]);
      return p < 0 ? -1 : setHook(p, a[1], a[2], a[3]);
    }
    case 14: return setTrigger(a[0], a[1]);
    case 15: return deferCommand(a[0], a + 1);
    case 16: clearCommandQueue(); return 0;
    case 23: return queueQuery(a[0]);
    case 24: return 0;
    case 25: return handOver(a[0], a[1]);
    default: return -1;  // 17-21 are unused; 26 and up do not exist
  }
}

// The player a new start takes: the first free one, else the playing one of
// the lowest priority (ties to the later one) when that is not above 128.
int playerForStart() {
  int best = -1;
  for (int p = 0; p < kPlayerCount; ++p) {
    if (player(p).state == 0) return p;
    if (best < 0 || player(p).priority <= player(best).priority) best = p;
  }
  // New starts get priority 128, so they can displace each other but not a sound raised above
  // that. With all slots playing at 128, the last slot is taken.
  return best >= 0 && player(best).priority <= 128 ? best : -1;
}

int start(int sound) {
  if (!hasMusic(sound)) return -1;
  const int p = playerForStart();
  if (p < 0) return -1;
  // The old sound has to be stopped before the fields below are reset: stopping uses the slot's
  // sound number and part list, and setting parts to -1 first would strand its parts outside the
  // pool.
  if (player(p).state != 0) stopPlayer(p);
  SequencePlayer& pl = player(p);
  hostStartMusicCue(playerIdentity(p), sound);
  pl.parts = -1;
  std::fill(std::begin(pl.channelParts), std::end(pl.channelParts), -1);
  pl.state = 1;
  pl.sound = sound;
  pl.group = kNoGroup;
  pl.priority = 128;
  pl.volume = 127;
  // At player volume 127 the scaling is 128 / 128, so the effective volume is simply the master
  // volume.
  pl.effectiveVolume = static_cast<uint8_t>(soundMasterVolume());
  pl.pan = pl.transpose = pl.detune = 0;
  std::memset(pl.hooks, 0, sizeof(pl.hooks));
  if (sequencerStart(p, sound) != 0) {
    pl.state = 0;
    hostStopMusicCue(playerIdentity(p), sound);  // the cue must not outlive a start that failed
    return -1;
  }
  return 0;
}

// Unlike the commands, this accepts several players on the same sound and stops each of them; -1
// means none was playing it.
int stop(int sound) {
  int result = -1;
  for (int p = 0; p < kPlayerCount; ++p) {
    if (player(p).state == 1 && player(p).sound == sound) {
      stopPlayer(p);
      result = 0;
    }
  }
  return result;
}

// Empties the command queue as well, so a start still waiting there cannot bring music back
// afterwards.
int stopAll() {
  clearCommandQueue();
  for (int p = 0; p < kPlayerCount; ++p) {
    if (player(p).state == 1) stopPlayer(p);
  }
  hostStopAllMusicCues();
  return 0;
}

// Returns 1 while the sound plays, 2 when only a queued start of it is waiting, and 0 otherwise.
int status(int sound) {
  for (int p = 0; p < kPlayerCount; ++p) {
    if (player(p).state == 1 && player(p).sound == sound) return 1;
  }
  return queueHoldsStartOf(sound) ? 2 : 0;
}

int query(int) { return 0; }

// Recomputes from the stored unscaled volume, so repeated changes do not pile up rounding losses.
void volumeChanged() {
  for (int p = 0; p < kPlayerCount; ++p) {
    if (player(p).state == 1 && player(p).volume <= 127) reapplyPlayerVolume(p);
  }
}

int setGroup(int sound, int group) {
  const int limit = groupPlayerLimitOf(group);
  if (group < 0 || group > 7) return -1;
  // A limit this high can never be exceeded, so nobody has to be stopped. The first playing player
  // of the sound outside the group joins; if all of them are in it already, the result is -1.
  if (limit >= kPlayerCount) {
    for (int p = 0; p < kPlayerCount; ++p) {
      if (player(p).state == 1 && player(p).sound == sound && player(p).group != group) {
        player(p).group = group;
        reapplyPlayerVolume(p);
        return 0;
      }
    }
    return -1;
  }
  // One pass counts the members, finds the one of lowest priority (the later on a tie) and picks
  // the last player of the sound that is not yet a member.
  int inGroup = 0;
  int lowest = -1;
  int joining = -1;
  for (int p = 0; p < kPlayerCount; ++p) {
    const SequencePlayer& pl = player(p);
    if (pl.state != 1) continue;
    if (pl.group == group) {
      ++inGroup;
      if (lowest < 0 || pl.priority <= player(lowest).priority) lowest = p;
    } else if (pl.sound == sound) {
      joining = p;
    }
  }
  if (joining < 0) return -1;
  // Runs only once a joining player is known, so a failed request stops nobody. With a limit of 2
  // and members at priorities 100 and 128, the one at 100 is stopped. The test for a non-empty
  // group keeps a limit of 0 from passing -1 to stopPlayer.
  if (inGroup > 0 && inGroup >= limit) stopPlayer(lowest);
  player(joining).group = group;
  reapplyPlayerVolume(joining);
  return 0;
}

void timer() {
  MusicDriverState& m = md();
  // The busy count is raised around each MIDI send, so a tick arriving during one is dropped whole
  // instead of interleaving its messages.
  if (m.paused != 0 || m.busyCount != 0) return;
  sequencerTimerStep();
  releaseHeldNotes();
  fadeStep();
}

int init(const SoundInitRecord& record) {
  MusicDriverState& m = md();
  m.id = kMusicDriverId;
  for (SequencePlayer& pl : m.players) pl = SequencePlayer{};
  resetSequencers();
  resetMusicFades();
  m.fadeClock = 0;
  clearCommandQueue();
  m.queue.clearedFlag = false;
  gmPortStart(record.outputPort);
  // Cleared last, so that after a terminate the timer does nothing until the players, sequencers
  // and port are set up.
  m.paused = 0;
  m.busyCount = 0;
  return 0;
}

int terminate() {
  MusicDriverState& m = md();
  // Blocks the timer a second way: resume clears only the paused flag, so it cannot restart the
  // steps after shutdown.
  m.paused = 1;
  m.busyCount = 1;
  gmPortStop();
  resetMusicFades();
  soundSystem().sequencer.holdCount = 100;
  for (int p = 0; p < kPlayerCount; ++p) {
    if (player(p).state == 1) stopPlayer(p);
  }
  return 0;
}

// Only sets the flag the timer tests. Players keep state 1, and commands are still carried out.
int pause() {
  md().paused = 1;
  return 0;
}

int resume() {
  md().paused = 0;
  return 0;
}

int8_t id() { return md().id; }

int deviceEntries(const DeviceEntry** entries) {
  *entries = &kDevice;
  return 1;
}

SoundDriver makeDriver() {
  SoundDriver driver;
  driver.tag = sf::kTagMDhd;
  driver.init = &init;
  driver.terminate = &terminate;
  driver.pause = &pause;
  driver.resume = &resume;
  driver.save = &saveMusicState;
  driver.checkRestore = &checkMusicState;
  driver.restore = &restoreMusicState;
  driver.volumeChanged = &volumeChanged;
  driver.start = &start;
  driver.stop = &stop;
  driver.query = &query;
  driver.stopAll = &stopAll;
  driver.status = &status;
  driver.setGroup = &setGroup;
  driver.command = &command;
  driver.timer = &timer;
  driver.id = &id;
  driver.deviceEntries = &deviceEntries;
  return driver;
}

}  // namespace

const SoundDriver& musicDriver() {
  static const SoundDriver driver = makeDriver();
  return driver;
}

// The slot's address is the host's key for a cue. It belongs to the slot and is reused by later
// sounds, so the host calls here pass the sound number too.
const void* playerIdentity(int p) { return &soundSystem().music.players[p]; }

// Does not check the state; callers do. The sound number stays in the slot afterwards, which is
// why searches by sound also test for state 1.
void stopPlayer(int p) {
  SequencePlayer& pl = player(p);
  hostStopMusicCue(playerIdentity(p), pl.sound);
  sequencerStop(p);
  removePlayerFades(p);
  releasePlayerParts(p);
  pl.state = 0;
}

int setPlayerVolume(int p, int volume) {
  if (volume < 0 || volume > 127) return -1;
  SequencePlayer& pl = player(p);
  pl.volume = static_cast<uint8_t>(volume);
  // Adding 1 lets 127 pass the group volume unchanged while 0 still silences it: with a group
  // volume of 100, player volume 63 gives 100 x 64 / 128 = 50. The host is sent the unscaled
  // volume instead.
  pl.effectiveVolume = static_cast<uint8_t>(groupVolumeOf(pl.group) * (volume + 1) / 128);
  applyPartVolume(p, kEveryPart, pl.effectiveVolume);
  hostSetMusicCueVolume(playerIdentity(p), pl.sound, volume);
  return 0;
}

void reapplyPlayerVolume(int p) { setPlayerVolume(p, player(p).volume); }

int setPlayerTranspose(int p, int relative, int semitones) {
  if (semitones < -24 || semitones > 24 || (relative != 0 && relative != 1)) return -1;
  SequencePlayer& pl = player(p);
  // A relative change is folded into -7 to 7: from 5, a step of 4 gives 9, which becomes -3. An
  // absolute one is kept as given, up to 24 either way. The sum is already made here, so the parts
  // are passed an absolute value.
  pl.transpose = static_cast<int8_t>(relative ? wrapOctaves(pl.transpose + semitones, -7, 7) : semitones);
  partTranspose(p, kEveryPart, 0, pl.transpose);
  return 0;
}

}  // namespace vrask
