/*
 * Turns the sequence players' notes and settings into MIDI messages. A player number and a MIDI
 * channel lead through partFor to a part from a shared pool, which holds its own offsets and the
 * effective values made from them and the player's settings. Melodic parts compete by priority for
 * the synth channels in reassignChannels, while percussion parts share one fixed channel. The
 * shadows remember what each MIDI channel was last sent, so a part that gains a channel sends only
 * what differs. gmPortStart must run first, as it numbers the channels and opens the output.
 */
#include "classic/sound/gm_port.h"

#include <algorithm>

#include "classic/host/host_hooks.h"
#include "classic/sound/sound_outputs.h"
#include "classic/sound/sound_system.h"

namespace vrask {

// Sections: helpers and sends, the pool and channel assignment, part
// operations, player-wide operations, start-up and shut-down.

namespace {

GmPortState& port() { return soundSystem().port; }
PlayerPart& part(int index) { return soundSystem().port.parts[index]; }
SequencePlayer& player(int index) { return soundSystem().music.players[index]; }

int clampTo(int value, int low, int high) { return std::clamp(value, low, high); }

// Adds or removes whole octaves until the value lies in low..high.
int wrapOctaves(int value, int low, int high) {
  while (value < low) value += 12;
  while (value > high) value -= 12;
  // The range must hold at least 12 values, or the result could end below low; -12..12 and -7..7
  // both do. In -12..12, 14 becomes 2.
  return value;
}

// The index in the channel table differs from the number in the message, because the table leaves
// out MIDI channel 9.
uint8_t channelNumber(int synthChannel) { return port().channels[synthChannel].number; }

// Without a synth channel nothing is sent; the value waits in the part until reassignChannels
// gives it a channel. The other send functions do the same.
void sendVolume(PlayerPart& p) {
  if (p.synthChannel < 0) return;
  const uint8_t c = channelNumber(p.synthChannel);
  sendMidi(static_cast<uint8_t>(0xB0 | c), 7, p.effectivePartVolume);
  port().shadows[c].volume = p.effectivePartVolume;
}

void sendPan(PlayerPart& p) {
  if (p.synthChannel < 0) return;
  const uint8_t c = channelNumber(p.synthChannel);
  // Moves the signed pan into MIDI's 0-127: -64 becomes 0, 0 becomes 64 and 63 becomes 127.
  sendMidi(static_cast<uint8_t>(0xB0 | c), 10, static_cast<uint8_t>((p.effectivePan - 64) & 0x7F));
  port().shadows[c].pan = p.effectivePan;
}

void sendPitch(PlayerPart& p) {
  if (p.synthChannel < 0) return;
  const uint8_t c = channelNumber(p.synthChannel);
  // The wheel value is pitch * 4 + 8192, split into two 7-bit halves, low half first. A pitch of
  // 128 gives 0 and 68, which is 8,704, or 512 above the centre: one semitone at the 16-semitone
  // range set at start-up.
  sendMidi(static_cast<uint8_t>(0xE0 | c), static_cast<uint8_t>((p.pitch * 4) & 0x7F),
           static_cast<uint8_t>(((p.pitch >> 5) + 64) & 0x7F));
  port().shadows[c].pitch = p.pitch;
}

uint8_t* shadowOf(ChannelShadow& shadow, int controller) {
  switch (controller) {
    case 1: return &shadow.modulation;
    case 64: return &shadow.sustain;
    case 91: return &shadow.reverb;
    case 93: return &shadow.chorus;
    default: return nullptr;
  }
}

uint8_t* partValueOf(PlayerPart& p, int controller) {
  switch (controller) {
    case 1: return &p.modulation;
    case 64: return &p.sustain;
    case 91: return &p.reverb;
    case 93: return &p.chorus;
    default: return nullptr;
  }
}

// The controller must be 1, 64, 91 or 93, since both lookups answer null for any other number and
// are used here unchecked.
void sendController(PlayerPart& p, int controller) {
  if (p.synthChannel < 0) return;
  const uint8_t c = channelNumber(p.synthChannel);
  const uint8_t value = *partValueOf(p, controller);
  sendMidi(static_cast<uint8_t>(0xB0 | c), static_cast<uint8_t>(controller), value);
  *shadowOf(port().shadows[c], controller) = value;
}

void sendProgram(PlayerPart& p) {
  if (p.synthChannel < 0) return;
  const uint8_t c = channelNumber(p.synthChannel);
  // The bank is selected before the program change that uses it and set back to 0 afterwards, so
  // that a later program without a bank is not looked up in this one.
  if (p.bank != 0) {
    sendMidi(static_cast<uint8_t>(0xB0 | c), 0, p.bank);
    sendMidi2(static_cast<uint8_t>(0xC0 | c), p.program);
    sendMidi(static_cast<uint8_t>(0xB0 | c), 0, 0);
  } else {
    sendMidi2(static_cast<uint8_t>(0xC0 | c), p.program);
  }
}

// The pedal is released before all notes off, because a held pedal can keep notes sounding. The
// shadow's sustain goes to 0 with it, so a part with its pedal down sends it again when it takes
// this channel.
void silenceChannel(int synthChannel) {
  SynthChannel& channel = port().channels[synthChannel];
  std::fill(std::begin(channel.notes), std::end(channel.notes), 0);
  sendMidi(static_cast<uint8_t>(0xB0 | channel.number), 64, 0);
  port().shadows[channel.number].sustain = 0;
  sendMidi(static_cast<uint8_t>(0xB0 | channel.number), 123, 0);
}

// Silences the part's channel and takes it from the part.
void freeChannelOf(PlayerPart& p) {
  // The channel is left free; a caller that wants a waiting part to have it calls reassignChannels
  // afterwards.
  if (p.synthChannel < 0) return;
  silenceChannel(p.synthChannel);
  port().channels[p.synthChannel].part = -1;
  p.synthChannel = -1;
}

// Adds everything up in units of 128 to a semitone and clamps to what the wheel can carry:
// transpose 12 and detune 10 give 1,546.
void updatePitch(PlayerPart& p) {
  p.pitch = clampTo(p.effectiveDetune + p.effectiveTranspose * 128 + p.bend, -2048, 2047);
  sendPitch(p);
}

// Clears only the player's side. The parts themselves keep their owner and links, so they must
// have been released or handed to another player.
void forgetParts(SequencePlayer& owner) {
  owner.parts = -1;
  std::fill(std::begin(owner.channelParts), std::end(owner.channelParts), -1);
}

// Takes the part out of its owner's channel table and list, then resets it, which puts it back in
// the pool. Its synth channel must be freed first, as the reset loses the channel's index.
void unlinkPart(int index) {
  PlayerPart& p = part(index);
  if (p.owner < 0) return;
  int8_t& byChannel = player(p.owner).channelParts[p.midiChannel];
  if (byChannel == index) byChannel = -1;
  if (p.previous >= 0) {
    part(p.previous).next = p.next;
  } else if (player(p.owner).parts == index) {
    // The head moves only when the player's list really starts with this part.
    player(p.owner).parts = p.next;
  }
  if (p.next >= 0) part(p.next).previous = p.previous;
  p = PlayerPart{};
}

// A part from the pool for a player of priority `priority`: a free one, else
// the in-use part of the lowest priority not above it (ties to the later one).
int allocatePart(int priority) {
  GmPortState& g = port();
  for (int i = 0; i < kPartPoolSize; ++i) {
    if (g.parts[i].owner < 0) return i;
  }
  int best = -1;
  for (int i = 0; i < kPartPoolSize; ++i) {
    if (g.parts[i].effectivePriority <= priority &&
        (best < 0 || g.parts[i].effectivePriority <= g.parts[best].effectivePriority)) {
      best = i;
    }
  }
  if (best < 0) return -1;
  // Noted now because freeChannelOf clears it. The freed channel is then offered to waiting parts,
  // and the emptied part cannot win it because it has no owner.
  const bool hadChannel = g.parts[best].synthChannel >= 0;
  freeChannelOf(g.parts[best]);
  unlinkPart(best);
  if (hadChannel) reassignChannels();
  return best;
}

// Every part of the player on the channel (16: every part), newest first. The
// record is reached once: this runs for every note of every track.
template <typename Action>
void forPlayerParts(int playerIndex, int channel, Action action) {
  SoundSystemState& sys = soundSystem();
  PlayerPart* parts = sys.port.parts;
  // A single channel is looked up in the table, and a missing part is simply skipped; unlike
  // partFor, this creates none.
  if (channel != kEveryPart) {
    const int index = channel >= 0 && channel < kMidiChannelCount ? sys.music.players[playerIndex].channelParts[channel] : -1;
    if (index >= 0) action(parts[index]);
    return;
  }
  for (int i = sys.music.players[playerIndex].parts; i >= 0;) {
    PlayerPart& p = parts[i];
    // Read before the action runs, so the walk goes on even if the action resets the part.
    const int next = p.next;
    action(p);
    i = next;
  }
}

const void* identity(int playerIndex) { return playerIdentity(playerIndex); }

}  // namespace

void sendMidi(uint8_t status, uint8_t data1, uint8_t data2) {
  const uint8_t bytes[3] = {status, data1, data2};
  ++soundSystem().music.busyCount;
  soundMidiOutput().Send(bytes, 3);
  --soundSystem().music.busyCount;
}

// For messages with one data byte, such as program changes; a third byte would not belong to them.
void sendMidi2(uint8_t status, uint8_t data1) {
  const uint8_t bytes[2] = {status, data1};
  ++soundSystem().music.busyCount;
  soundMidiOutput().Send(bytes, 2);
  --soundSystem().music.busyCount;
}

// Hands out synth channels until no waiting part can get one. Each round takes the waiting part of
// the highest priority that is owned, melodic and switched on, and gives it a free channel or else
// the one held at the lowest priority. With all channels taken and the lowest holder at 40, a
// waiting 60 takes that channel and a waiting 40 ends the search.
void reassignChannels() {
  GmPortState& g = port();
  for (;;) {
    int candidate = -1;
    for (int i = 0; i < kPartPoolSize; ++i) {
      const PlayerPart& p = g.parts[i];
      if (p.owner < 0 || p.percussion || !p.on || p.synthChannel >= 0) continue;
      // Of equal priorities the later part in the pool wins.
      if (candidate < 0 || p.effectivePriority >= g.parts[candidate].effectivePriority) candidate = i;
    }
    if (candidate < 0) return;
    int channel = -1;
    for (int c = 0; c < kSynthChannelCount && channel < 0; ++c) {
      if (g.channels[c].part < 0) channel = c;
    }
    if (channel < 0) {
      for (int c = 0; c < kSynthChannelCount; ++c) {
        // All channels are taken at this point, so each one's part is a valid index. Ties go to
        // the later channel.
        if (channel < 0 ||
            g.parts[g.channels[c].part].effectivePriority <= g.parts[g.channels[channel].part].effectivePriority) {
          channel = c;
        }
      }
      PlayerPart& holder = g.parts[g.channels[channel].part];
      // Equal priority must not take the channel, or two equal parts would take it from each other
      // without end.
      if (holder.effectivePriority >= g.parts[candidate].effectivePriority) return;
      freeChannelOf(holder);
    }
    PlayerPart& p = g.parts[candidate];
    g.channels[channel].part = static_cast<int8_t>(candidate);
    p.synthChannel = static_cast<int8_t>(channel);
    // The shadow belongs to the MIDI channel and still describes the previous part, so only values
    // that differ are sent.
    const ChannelShadow& shadow = g.shadows[g.channels[channel].number];
    if (shadow.volume != p.effectivePartVolume) sendVolume(p);
    if (shadow.pan != p.effectivePan) sendPan(p);
    if (shadow.pitch != p.pitch) sendPitch(p);
    for (int controller : {1, 64, 91, 93}) {
      if (*shadowOf(g.shadows[g.channels[channel].number], controller) != *partValueOf(p, controller)) {
        sendController(p, controller);
      }
    }
    // The program is not compared with a shadow, so it is sent every time.
    sendProgram(p);
  }
}

int findPlayerPart(int playerIndex, int channel) {
  if (channel < 0 || channel >= kMidiChannelCount) return -1;
  return soundSystem().music.players[playerIndex].channelParts[channel];
}

// Finds the player's part for the channel or makes one. It answers -1 for a channel out of range,
// kEveryPart included, and when the pool is full of parts with a higher priority than the
// player's.
int partFor(int playerIndex, int channel) {
  if (channel < 0 || channel >= kMidiChannelCount) return -1;
  const int existing = findPlayerPart(playerIndex, channel);
  if (existing >= 0) return existing;
  SequencePlayer& owner = player(playerIndex);
  // May take a part away from another player, or from this one; allocatePart has then already
  // unlinked it from its old list.
  const int index = allocatePart(owner.priority);
  if (index < 0) return -1;
  PlayerPart& p = part(index);
  p = PlayerPart{};
  p.owner = static_cast<int8_t>(playerIndex);
  // New parts go to the front of the list, which gives the newest-first order that forPlayerParts
  // walks in.
  p.next = owner.parts;
  if (owner.parts >= 0) part(owner.parts).previous = static_cast<int8_t>(index);
  owner.parts = static_cast<int8_t>(index);
  owner.channelParts[channel] = static_cast<int8_t>(index);
  p.midiChannel = static_cast<uint8_t>(channel);
  // The part's own offsets are fresh, so the effective values come from the player alone. No synth
  // channel is given here; that is left to reassignChannels.
  p.effectivePriority = owner.priority;
  p.effectivePartVolume = owner.effectiveVolume;
  p.effectivePan = static_cast<int8_t>(clampTo(owner.pan, -64, 63));
  p.effectiveTranspose = static_cast<int8_t>(wrapOctaves(owner.transpose, -12, 12));
  p.effectiveDetune = owner.detune;
  p.pitch = clampTo(owner.transpose * 128 + owner.detune, -2048, 2047);
  return index;
}

void partNoteOn(int playerIndex, int channel, int note, int velocity) {
  const int index = partFor(playerIndex, channel);
  if (index < 0 || !part(index).on) return;
  PlayerPart& p = part(index);
  note &= 0x7F;
  velocity &= 0x7F;
  if (p.synthChannel >= 0) {
    SynthChannel& synth = port().channels[p.synthChannel];
    // One bit per note in 16-bit words: note 60 is bit 12 of word 3. collectSoundingNotes reads
    // these bits.
    synth.notes[note / 16] = static_cast<uint16_t>(synth.notes[note / 16] | (1u << (note % 16)));
    sendMidi(static_cast<uint8_t>(0x90 | synth.number), static_cast<uint8_t>(note), static_cast<uint8_t>(velocity));
    return;
  }
  if (!p.percussion) return;  // a melodic part without a channel drops the note
  GmPortState& g = port();
  // All percussion parts share this channel, so its volume and program are compared with the last
  // ones sent and changed before the note that needs them.
  if (p.effectivePartVolume != g.percussionVolume) {
    sendMidi(0xB0 | kPercussionChannel, 7, p.effectivePartVolume);
    g.percussionVolume = p.effectivePartVolume;
  }
  // For a percussion part the bank field holds the program of the percussion channel; 128 and
  // above cannot be a data byte and is not sent.
  if (p.bank != g.percussionProgram && p.bank < 128) {
    sendMidi2(0xC0 | kPercussionChannel, p.bank);
    g.percussionProgram = p.bank;
  }
  sendMidi(0x90 | kPercussionChannel, static_cast<uint8_t>(note), static_cast<uint8_t>(velocity));
}

// Never creates a part, and with kEveryPart releases the note in all of the player's parts.
void partNoteOff(int playerIndex, int channel, int note) {
  note &= 0x7F;
  SynthChannel* channels = port().channels;
  forPlayerParts(playerIndex, channel, [&](PlayerPart& p) {
    // A part that is switched off has already lost its channel, and its notes were silenced then.
    if (!p.on) return;
    if (p.synthChannel >= 0) {
      SynthChannel& synth = channels[p.synthChannel];
      synth.notes[note / 16] = static_cast<uint16_t>(synth.notes[note / 16] & ~(1u << (note % 16)));
      sendMidi(static_cast<uint8_t>(0x80 | synth.number), static_cast<uint8_t>(note), 64);
    } else if (p.percussion) {
      sendMidi(0x80 | kPercussionChannel, static_cast<uint8_t>(note), 64);
    }
  });
}

void partProgramChange(int playerIndex, int channel, int program) {
  if (program < 0 || program > 127) return;  // no data byte may leave 0-127
  const int index = partFor(playerIndex, channel);
  if (index < 0) return;
  PlayerPart& p = part(index);
  if (p.program == program && p.bank == 0) return;
  p.program = static_cast<uint8_t>(program);
  p.bank = 0;
  sendProgram(p);
  // A program makes a percussion part melodic. It has no channel yet, so the program above went
  // nowhere, and reassignChannels sends it if the part wins one.
  if (p.percussion) {
    p.percussion = 0;
    reassignChannels();
  }
}

void partProgramAndBank(int playerIndex, int channel, int value) {
  const int index = partFor(playerIndex, channel);
  if (index < 0) return;
  PlayerPart& p = part(index);
  // The low byte is the program and the next one the bank: 0x0105 is program 5 in bank 1.
  p.program = static_cast<uint8_t>(value & 0xFF);
  p.bank = static_cast<uint8_t>((value >> 8) & 0xFF);
  if (p.program >= 128 || p.bank >= 128) return;  // kept, not sent: no data byte may leave 0-127
  sendProgram(p);
  if (p.percussion) {
    p.percussion = 0;
    reassignChannels();
  }
}

// For kEveryPart the volume is the player's, scaled by each part's own: 100 with a part volume of
// 63 gives 100 * 64 / 128 = 50. For one channel it becomes the part's own volume, scaled by the
// player's. Adding 1 lets 127 pass the other volume through unchanged.
void applyPartVolume(int playerIndex, int channel, int volume) {
  volume = clampTo(volume, 0, 127);
  if (channel == kEveryPart) {
    forPlayerParts(playerIndex, kEveryPart, [&](PlayerPart& p) {
      p.effectivePartVolume = static_cast<uint8_t>(volume * (p.partVolume + 1) / 128);
      sendVolume(p);
    });
    return;
  }
  const int index = partFor(playerIndex, channel);
  if (index < 0) return;
  PlayerPart& p = part(index);
  p.partVolume = static_cast<uint8_t>(volume);
  p.effectivePartVolume = static_cast<uint8_t>(player(playerIndex).effectiveVolume * (p.partVolume + 1) / 128);
  sendVolume(p);
}

int partVolume(int playerIndex, int channel, int volume) {
  if (channel < 0 || channel > kEveryPart) return -1;
  volume = clampTo(volume, 0, 127);
  // The host is told before the part is looked up, so it learns the volume even when no part can
  // be had.
  hostSetMusicCueLayerVolume(identity(playerIndex), player(playerIndex).sound, channel, volume);
  if (channel != kEveryPart && partFor(playerIndex, channel) < 0) return -1;
  applyPartVolume(playerIndex, channel, volume);
  return 0;
}

// For kEveryPart the offset is the player-wide pan that each part's own offset is added to, and
// those offsets stay as they are. For one channel it replaces the part's offset. Detune and
// priority work the same way.
void partPan(int playerIndex, int channel, int offset) {
  if (channel == kEveryPart) {
    forPlayerParts(playerIndex, kEveryPart, [&](PlayerPart& p) {
      p.effectivePan = static_cast<int8_t>(clampTo(offset + p.panOffset, -64, 63));
      sendPan(p);
    });
    return;
  }
  const int index = partFor(playerIndex, channel);
  if (index < 0) return;
  PlayerPart& p = part(index);
  p.panOffset = static_cast<int8_t>(clampTo(offset, -128, 127));
  p.effectivePan = static_cast<int8_t>(clampTo(player(playerIndex).pan + p.panOffset, -64, 63));
  sendPan(p);
}

void partDetune(int playerIndex, int channel, int offset) {
  if (channel == kEveryPart) {
    forPlayerParts(playerIndex, kEveryPart, [&](PlayerPart& p) {
      p.effectiveDetune = static_cast<int8_t>(clampTo(offset + p.detuneOffset, -128, 127));
      updatePitch(p);
    });
  } else {
    const int index = partFor(playerIndex, channel);
    if (index < 0) return;
    PlayerPart& p = part(index);
    p.detuneOffset = static_cast<int8_t>(clampTo(offset, -128, 127));
    p.effectiveDetune = static_cast<int8_t>(clampTo(player(playerIndex).detune + p.detuneOffset, -128, 127));
    updatePitch(p);
  }
  // Reached only when the detune was applied: without a part the function has already returned.
  hostSetMusicCueDetune(identity(playerIndex), player(playerIndex).sound, channel, offset);
}

void partPriority(int playerIndex, int channel, int offset) {
  if (channel == kEveryPart) {
    forPlayerParts(playerIndex, kEveryPart, [&](PlayerPart& p) {
      p.effectivePriority = static_cast<uint8_t>(clampTo(offset + p.priorityOffset, 0, 255));
    });
    // Runs once after all priorities are set, so channels do not move on a half-updated player.
    reassignChannels();
    return;
  }
  const int index = partFor(playerIndex, channel);
  if (index < 0) return;
  PlayerPart& p = part(index);
  offset = clampTo(offset, -128, 127);
  if (p.priorityOffset == offset) return;
  p.priorityOffset = static_cast<int8_t>(offset);
  p.effectivePriority = static_cast<uint8_t>(clampTo(player(playerIndex).priority + offset, 0, 255));
  // Percussion parts hold no synth channel, so their priority cannot change who has one.
  if (!p.percussion) reassignChannels();
}

void partTranspose(int playerIndex, int channel, int relative, int semitones) {
  if (semitones < -24 || semitones > 24) return;
  if (channel == kEveryPart) {
    forPlayerParts(playerIndex, kEveryPart, [&](PlayerPart& p) {
      p.effectiveTranspose = static_cast<int8_t>(wrapOctaves(p.partTranspose + semitones, -12, 12));
      updatePitch(p);
    });
  } else {
    const int index = partFor(playerIndex, channel);
    if (index < 0) return;
    PlayerPart& p = part(index);
    // A relative change is added to the part's transpose and folded into -7..7: 5 plus 4 is 9 and
    // becomes -3. An absolute one is stored as given.
    p.partTranspose = static_cast<int8_t>(relative ? wrapOctaves(p.partTranspose + semitones, -7, 7) : semitones);
    // Folded again with the player's share: 10 plus 5 becomes 3, the same note an octave lower.
    p.effectiveTranspose = static_cast<int8_t>(wrapOctaves(player(playerIndex).transpose + p.partTranspose, -12, 12));
    updatePitch(p);
  }
  hostSetMusicCueTranspose(identity(playerIndex), player(playerIndex).sound, channel, semitones);
}

void partBendRange(int playerIndex, int channel, int semitones) {
  if (semitones > 12 || semitones < 0) return;
  const int index = partFor(playerIndex, channel);
  if (index < 0) return;
  PlayerPart& p = part(index);
  // The stored bend was scaled with the old range, so it is dropped instead of being carried into
  // the new one.
  p.bend = 0;
  updatePitch(p);
  p.bendRange = static_cast<uint8_t>(semitones);
}

void partPitchBend(int playerIndex, int channel, int value) {
  const int index = partFor(playerIndex, channel);
  if (index < 0) return;
  PlayerPart& p = part(index);
  // Scales the 14-bit wheel to pitch units: -8,192 at a range of 2 gives -256, two semitones down.
  p.bend = (clampTo(value, -8192, 8191) * p.bendRange) >> 6;
  updatePitch(p);
}

// Controllers without a field in the part are ignored. A known one is kept even if the part has no
// channel, and is sent when it gets one.
void partController(int playerIndex, int channel, int controller, int value) {
  const int index = partFor(playerIndex, channel);
  if (index < 0) return;
  PlayerPart& p = part(index);
  uint8_t* field = partValueOf(p, controller);
  if (!field) return;
  *field = static_cast<uint8_t>(clampTo(value, 0, 127));
  sendController(p, controller);
}

int partOn(int playerIndex, int channel, int on) {
  if (channel < 0 || channel >= kMidiChannelCount) return -1;
  hostSetMusicCueLayerOn(identity(playerIndex), player(playerIndex).sound, channel, on);
  const int index = partFor(playerIndex, channel);
  if (index < 0) return -1;
  PlayerPart& p = part(index);
  const uint8_t value = static_cast<uint8_t>(on);
  // Only a change between zero and nonzero matters; otherwise the channels stay as they are.
  if ((p.on != 0) == (value != 0)) {
    p.on = value;
    return 0;
  }
  p.on = value;
  if (!value) freeChannelOf(p);
  // After switching off, the freed channel goes to a waiting part; after switching on, this part
  // joins the contest itself.
  if (!p.percussion) reassignChannels();
  return 0;
}

void releasePlayerSustain(int playerIndex) {
  forPlayerParts(playerIndex, kEveryPart, [&](PlayerPart& p) {
    // Parts with the pedal already up send nothing.
    if (p.sustain == 0) return;
    p.sustain = 0;
    sendController(p, 64);
  });
}

// Sets one bit per MIDI channel for each sounding note and leaves existing bits alone, so the
// caller clears the array first. Note 60 held on channels 0 and 2 gives notes[60] = 5 and adds 2
// to the count. Percussion notes are not tracked and do not appear.
int collectSoundingNotes(int playerIndex, uint16_t notes[128]) {
  int count = 0;
  forPlayerParts(playerIndex, kEveryPart, [&](PlayerPart& p) {
    if (p.synthChannel < 0) return;
    const SynthChannel& synth = port().channels[p.synthChannel];
    for (int note = 0; note < 128; ++note) {
      if (synth.notes[note / 16] & (1u << (note % 16))) {
        notes[note] = static_cast<uint16_t>(notes[note] | (1u << p.midiChannel));
        ++count;
      }
    }
  });
  return count;
}

// The parts keep their synth channels and can play on at once.
void silencePlayerChannels(int playerIndex) {
  forPlayerParts(playerIndex, kEveryPart, [&](PlayerPart& p) {
    if (p.synthChannel >= 0) silenceChannel(p.synthChannel);
  });
}

void releasePlayerParts(int playerIndex) {
  SequencePlayer& owner = player(playerIndex);
  // A list whose head another player owns was handed over: it is not ours to release.
  if (owner.parts < 0 || part(owner.parts).owner != playerIndex) {
    forgetParts(owner);
    return;
  }
  for (int i = owner.parts; i >= 0;) {
    // Read before the reset below wipes the link.
    const int next = part(i).next;
    freeChannelOf(part(i));
    part(i) = PlayerPart{};
    i = next;
  }
  forgetParts(owner);
  // Waits until all of the player's parts are gone, so that none of them can win back a freed
  // channel.
  reassignChannels();
}

// Completes a hand-over after the list has been moved to this player. It has to run before the old
// player is released, because releasePlayerParts tells by the head's owner that the list is no
// longer its own.
void relinkPartOwners(int playerIndex) {
  for (int i = player(playerIndex).parts; i >= 0; i = part(i).next) part(i).owner = static_cast<int8_t>(playerIndex);
}

void gmPortStart(int outputPort) {
  GmPortState& g = port();
  g = GmPortState{};
  // MIDI channel 9 is the percussion channel, so from index 9 on the number is one higher.
  for (int c = 0; c < kSynthChannelCount; ++c) g.channels[c].number = static_cast<uint8_t>(c < 9 ? c : c + 1);
  soundMidiOutput().Open(outputPort);
  for (int c = 0; c < kMidiChannelCount; ++c) {
    const uint8_t cc = static_cast<uint8_t>(0xB0 | c);
    // Controllers 100 and 101 at 0 select the pitch-bend range, which the data entry after them
    // sets, so they must come first.
    sendMidi(cc, 100, 0);
    sendMidi(cc, 101, 0);
    sendMidi(cc, 6, 16);  // pitch-bend sensitivity: 16 semitones, 128 pitch units a semitone
    g.shadows[c] = ChannelShadow{};
    sendMidi(cc, 7, 127);
    sendMidi(cc, 10, 63);
    // Data bytes 0x00 and 0x40 are the wheel's centre, the same pair sendPitch gives for pitch 0.
    sendMidi(static_cast<uint8_t>(0xE0 | c), 0x00, 0x40);
    sendMidi(cc, 1, 0);
    sendMidi(cc, 64, 0);
    sendMidi(cc, 91, 64);
    sendMidi(cc, 93, 0);
    sendMidi(cc, 0, 0);
    sendMidi(cc, 123, 0);
  }
  g.percussionProgram = 0;
  sendMidi2(0xC0 | kPercussionChannel, 0);
}

// Frees the channels, resets the parts and clears the players' indices to them. The last all notes
// off goes to every MIDI channel, which also reaches percussion, and needs the output still open.
void gmPortStop() {
  GmPortState& g = port();
  for (int i = 0; i < kPartPoolSize; ++i) {
    freeChannelOf(g.parts[i]);
    g.parts[i] = PlayerPart{};
  }
  for (int p = 0; p < kPlayerCount; ++p) forgetParts(player(p));
  for (int c = 0; c < kMidiChannelCount; ++c) sendMidi(static_cast<uint8_t>(0xB0 | c), 123, 0);
  soundMidiOutput().Close();
}

}  // namespace vrask
