/*
 * Plays a sound as up to four channels of commands stored in its heap block. ZindleSequencerStart
 * decides by priority whether a sound plays, waits or is dropped, and points the channels at their
 * data. Each ZindleSequencerTick moves volume, pitch and vibrato, runs a channel's commands when
 * its countdown reaches 0, and then derives divisors and attenuations. When the last channel ends,
 * a waiting sound moves to pendingStart. The use counts follow the playing and waiting sounds, so
 * changes to either must keep raises and lowers paired.
 */
#include "zindle/sound_sequencer.h"

#include "zindle/data_heap.h"
#include "zindle/fatal_error.h"
#include "zindle/sound_queue.h"
#include "zindle/zindle_format.h"

namespace zindle {

namespace {

// Note lengths by the low five bits of a note group's byte. Codes 24-31 read
// past the table into the note periods in the original: their bytes are kept.
constexpr uint8_t kDurations[32] = {0,  0,  0,  2,  0,  3,  4,  5,  6,  8,   9,   12,  16,  18, 24, 32,
                                    36, 48, 64, 72, 96, 0,  0,  0,  192, 255, 64, 241, 192, 227, 0, 215};
// Periods are in 64ths of a divisor, and each octave halves them. Key 30 is octave 2, semitone 6:
// 46272 >> 2 = 11568, which the tick turns into divisor 180.
constexpr uint16_t kNotePeriods[12] = {65472, 61760, 58304, 55040, 52032, 49024, 46272, 43648, 41216, 38912, 36736, 34624};
constexpr uint16_t kNoisePeriods[4] = {384, 320, 256, 0};
constexpr uint16_t kVibratoLengths[kVibratoTables] = {4096, 4096, 32, 8192, 4096};
constexpr uint16_t kForever = 0xFFFF;   // an envelope pair that sets the volume
constexpr int kReleaseAt = 16;          // byte offset of an envelope's release part
constexpr int kMostCommands = 4096;     // commands one channel may run in one tick
constexpr int kNoiseChannel = 3;

// Codes come from the sound data, so this check must precede any use of field() with one.
bool fieldCode(int code) { return code >= 0 && code <= kFieldSoundNumber && (code & 1) == 0 && code != 2 && code != 22 && code != 28; }

// A code is a byte offset into 16-bit fields, hence the halving.
uint16_t& field(SoundChannel& c, int code) { return c.fields[code / 2]; }

// Countdown, release, tempo and sound number are left alone: a running channel still needs them
// after clearing itself.
void clearChannel(SoundChannel& c) {
  c.position = 0;
  for (int code : {kFieldPitch, kFieldPitchSlide, kFieldOutputPitch, kFieldVolume, kFieldVolumeSlide, kFieldGap,
                   kFieldTranspose, kFieldEnvelopePosition, kFieldEnvelopeCountdown, kFieldVibratoPosition,
                   kFieldVibratoRate, kFieldVibratoDepth, kFieldVibratoLength}) {
    field(c, code) = 0;
  }
  c.envelope = kNoTable;
  c.vibrato = kNoTable;
}

void raiseUse(int n) {
  if (n <= 0 || n >= fmt::kSounds) return;
  uint8_t& use = zs().tables.soundUse[n];
  use = static_cast<uint8_t>((use & 0x80) | ((use + 1) & 0x7F));
}

void lowerUse(int n) {
  if (n <= 0 || n >= fmt::kSounds) return;
  uint8_t& use = zs().tables.soundUse[n];
  if (use & 0x7F) --use;
}

// The sound's block, 0 when it is not loaded.
uint32_t soundBlock(int n) { return n > 0 && n < fmt::kSounds ? zs().tables.sounds[n] : 0; }

// The low byte ranks sounds against each other; a value of 256 or more lets a sound wait when it
// loses. A missing or too short block ranks as 0.
uint16_t priorityOf(int n) {
  if (n == 0) return 127;
  const uint32_t block = soundBlock(n);
  if (block == 0 || ZindleBlockSize(block) < fmt::kSoundPriority + 2) return 0;
  const uint8_t* b = ZindleBlock(block);
  return static_cast<uint16_t>(b[fmt::kSoundPriority] | (b[fmt::kSoundPriority + 1] << 8));
}

// Nothing plays any more; a waiting sound becomes the next start.
void endPlaying() {
  ZindleState& s = zs();
  SequencerState& q = s.sequencer;
  lowerUse(s.sound.playing);
  s.sound.playing = 0;
  q.playingPriority = 0;
  if (q.waiting != 0) {
    q.pendingStart = q.waiting;
    lowerUse(q.waiting);
    q.waiting = 0;
    q.waitingPriority = 0;
  }
}

void endChannel(SoundChannel& c) {
  SequencerState& q = zs().sequencer;
  field(c, kFieldCountdown) = 0;
  // The test for a count above 0 keeps endPlaying from running again once no channel is active.
  if (q.activeChannels > 0 && --q.activeChannels == 0) endPlaying();
}

// The channel's data is broken: it ends here.
void brokenChannel(SoundChannel& c, const char* why) {
  ZindleDebug("sound %u channel: %s; the channel ends", field(c, kFieldSoundNumber), why);
  endChannel(c);
}

void playNote(SoundChannel& target, int record, uint8_t key, uint16_t duration) {
  field(target, kFieldCountdown) = duration;
  // The release part starts this many ticks into the note: duration 24 with gap 4 gives 20. A
  // result of 0 means no release.
  field(target, kFieldRelease) = static_cast<uint16_t>(duration - field(target, kFieldGap));
  int k = key + static_cast<int16_t>(field(target, kFieldTranspose));
  while (k < 0) k += 12;
  field(target, kFieldEnvelopePosition) = 0;
  field(target, kFieldEnvelopeCountdown) = 1;
  const int octave = k / 12;
  const int semitone = k % 12;
  uint16_t period = 0;
  // On the noise record the semitone picks the envelope and the octave the period; octaves from 3
  // up share the last one.
  if (record == kNoiseChannel) {
    target.envelope = static_cast<uint8_t>(kEnvelopeTables + semitone);
    period = kNoisePeriods[octave < 3 ? octave : 3];
  } else {
    // A large transpose can push the octave far up; shifting by the width of int or more would be
    // undefined.
    period = octave < 16 ? static_cast<uint16_t>(kNotePeriods[semitone] >> octave) : 0;
  }
  field(target, kFieldPitch) = period;
  field(target, kFieldOutputPitch) = period;
}

// Runs the channel's commands from its position until a note group or a
// countdown ends them for this tick.
void runCommands(SoundChannel& channel) {
  ZindleState& s = zs();
  SequencerState& q = s.sequencer;
  const uint32_t block = soundBlock(field(channel, kFieldSoundNumber));
  if (block == 0) return brokenChannel(channel, "its sound is not loaded");
  const uint32_t size = ZindleBlockSize(block);
  // This pointer serves the whole loop, so no command may do anything that moves the heap.
  const uint8_t* b = ZindleBlock(block);
  // 0xFD can point the following commands at another record, while bytes are still read at this
  // channel's position.
  SoundChannel* target = &channel;
  // Clearing a record clears its position, but the running channel reads on
  // from where it is: only another channel's record starts over.
  const auto clearTarget = [&] {
    const uint16_t reading = channel.position;
    clearChannel(*target);
    if (target == &channel) channel.position = reading;
  };
  bool past = false;
  auto next = [&]() -> uint8_t {
    if (channel.position >= size) {
      past = true;
      return 0;
    }
    return b[channel.position++];
  };
  auto word = [&]() -> uint16_t {
    const uint8_t lo = next();
    return static_cast<uint16_t>(lo | (next() << 8));
  };
  for (int step = 0; step < kMostCommands; ++step) {
    const uint8_t op = next();
    if (past) return brokenChannel(channel, "a position outside its block");
    switch (op) {
      case 0xF8: {
        const uint8_t t = next();
        if (t / 2 < kEnvelopeTables) target->envelope = static_cast<uint8_t>(t / 2);
        break;
      }
      case 0xF9: {
        const uint8_t t = next();
        if (t / 4 < kVibratoTables) {
          target->vibrato = static_cast<uint8_t>(t / 4);
          field(*target, kFieldVibratoLength) = kVibratoLengths[t / 4];
        }
        break;
      }
      case 0xFA: clearTarget(); break;
      // There is one return position for all channels, so a second 0xFC overwrites the first and
      // calls do not nest.
      case 0xFB: channel.position = q.returnPosition; break;
      case 0xFC: {
        const uint16_t to = word();
        q.returnPosition = channel.position;
        channel.position = to;
        break;
      }
      case 0xFD: {
        const uint16_t record = static_cast<uint16_t>(word() / 50);
        if (record >= kSoundChannels) return brokenChannel(channel, "0xFD names a record above 3");
        target = &q.channels[record];
        clearTarget();
        break;
      }
      case 0xFE: {
        const uint8_t code = next();
        const int16_t jump = static_cast<int16_t>(word());
        bool jumps = true;
        // A field of 3 counts 3, 2, 1: two jumps back, then the code goes on, so a loop body runs
        // three times. A field already at 0, or a code that is not a field, jumps without
        // counting.
        if (ZindleSequencerField(*target, code, 0) != 0) jumps = ZindleSequencerField(*target, code, -1) != 0;
        if (jumps) channel.position = static_cast<uint16_t>(channel.position + jump);
        break;
      }
      case 0xFF: {
        const uint8_t code = next();
        const uint16_t value = word();
        if (fieldCode(code)) field(*target, code) = value;
        if (code == kFieldCountdown) {
          // The running channel's countdown is 0 on entry, so writing 0, or writing to another
          // record's countdown, ends this channel.
          if (field(channel, kFieldCountdown) == 0) endChannel(channel);
          return;
        }
        break;
      }
      default: {
        const int record = op >> 5;
        if (record >= kSoundChannels) return brokenChannel(channel, "a note group names a record above 3");
        const uint16_t tempo = field(channel, kFieldTempo) != 0 ? field(channel, kFieldTempo) : 1;
        // Op 0x2C names record 1 and length code 12, which is 16; with tempo 2 the group lasts 32
        // ticks.
        const uint16_t duration = static_cast<uint16_t>(tempo * kDurations[op & 31]);
        // The running channel waits out the group even when its notes go to another record.
        field(channel, kFieldCountdown) = duration;
        SoundChannel& notes = q.channels[record];
        for (;;) {
          const uint8_t note = next();
          // Past the end next() returns 0, which lacks the closing bit 0x80, so without this test
          // the loop would not stop.
          if (past) return brokenChannel(channel, "a position outside its block");
          // 127 is a rest: time passes but the record's pitch and envelope are not restarted.
          if ((note & 0x7F) != 127) playNote(notes, record, note & 0x7F, duration);
          if (note & 0x80) break;
        }
        if (field(channel, kFieldCountdown) == 0) endChannel(channel);
        return;
      }
    }
    if (past) return brokenChannel(channel, "a position outside its block");
  }
  brokenChannel(channel, "its commands loop without a countdown");
}

// Works through the pairs when the envelope countdown runs out. A pair marked kForever sets the
// volume and the next is read at once; another pair sets the change per tick and how long it
// lasts. A duration of 0, also read past the table's end, leaves the countdown at 0 and halts the
// envelope.
void stepEnvelope(SoundChannel& c) {
  uint16_t& countdown = field(c, kFieldEnvelopeCountdown);
  if (countdown == 0 || --countdown != 0) return;
  if (c.envelope == kNoTable) return;  // no table chosen: nothing changes
  uint16_t& at = field(c, kFieldEnvelopePosition);
  for (int pairs = 0; pairs <= kEnvelopePairs; ++pairs) {
    const uint16_t value = ZindleEnvelopeWord(c.envelope, at);
    const uint16_t duration = ZindleEnvelopeWord(c.envelope, at + 2);
    at = static_cast<uint16_t>(at + 4);
    if (duration == kForever) {
      field(c, kFieldVolume) = value;
      if (value == 0) field(c, kFieldVolumeSlide) = 0;
      continue;
    }
    field(c, kFieldVolumeSlide) = value;
    countdown = duration;
    return;
  }
}

}  // namespace

uint16_t ZindleSequencerField(SoundChannel& channel, int code, int delta) {
  if (!fieldCode(code)) return 0;
  uint16_t& f = field(channel, code);
  f = static_cast<uint16_t>(f + delta);
  return f;
}

uint16_t ZindleEnvelopeWord(int table, int byteOffset) {
  // A pair is four bytes, the value first and the duration at +2: offset 18 is the duration of
  // pair 4.
  if (byteOffset < 0 || byteOffset >= kEnvelopePairs * 4 || (byteOffset & 1)) return 0;
  const int pair = byteOffset / 4;
  const bool duration = (byteOffset & 2) != 0;
  if (table >= 0 && table < kEnvelopeTables) {
    // Attack to one of five loudnesses, a decay of one of three speeds, a hold;
    // from byte 16 the release: a fall over 8 ticks, then silence.
    const uint16_t start = static_cast<uint16_t>(0xF000 - (table % 5) * 0x1000);
    // Table 7 starts at 0xD000 and falls by 64 a tick for 64 ticks, to 0xC000.
    const uint16_t decay = static_cast<uint16_t>(-(table / 5) * 64);
    static const uint16_t kDurationsOf[kEnvelopePairs] = {kForever, 64, 0, 0, 8, kForever, 0, 0};
    const uint16_t values[kEnvelopePairs] = {start, decay, 0, 0, 0xF800, 0, 0, 0};
    return duration ? kDurationsOf[pair] : values[pair];
  }
  if (table >= kEnvelopeTables && table < kEnvelopeTables + kNoiseEnvelopes) {
    // A hit that falls away faster for the higher semitones, then silence.
    const int semitone = table - kEnvelopeTables;
    // Semitone 0 falls by 0x800 for 24 ticks, from 0xF000 to 0x3000, and is then set to 0;
    // semitone 11 gets there after 13. The pair at byte 16 sets 0 too.
    const uint16_t kDurationsOf[kEnvelopePairs] = {kForever, static_cast<uint16_t>(24 - semitone), kForever, 0,
                                                   kForever, 0, 0, 0};
    const uint16_t values[kEnvelopePairs] = {0xF000, 0xF800, 0, 0, 0, 0, 0, 0};
    return duration ? kDurationsOf[pair] : values[pair];
  }
  return 0;
}

uint16_t ZindleVibratoLength(int table) { return table >= 0 && table < kVibratoTables ? kVibratoLengths[table] : 0; }

int8_t ZindleVibratoByte(int table, int index) {
  const int entries = ZindleVibratoLength(table) / 16;
  if (entries == 0) return 0;
  // The second modulo brings negative indexes into the table as well.
  const int i = ((index % entries) + entries) % entries;
  // Rises from 0 to the amplitude, falls to its negative and returns. It divides by a quarter of
  // the count, so the count must be at least 4; table 2, with two entries, does without it.
  const auto triangle = [](int at, int count, int amplitude) {
    const int quarter = count / 4;
    if (at < quarter) return at * amplitude / quarter;
    if (at < 3 * quarter) return amplitude - (at - quarter) * amplitude / quarter;
    return -amplitude + (at - 3 * quarter) * amplitude / quarter;
  };
  switch (table) {
    case 0: return static_cast<int8_t>(triangle(i, entries, 127));
    case 1: return static_cast<int8_t>(triangle(i, entries, 63));
    case 2: return static_cast<int8_t>(i == 0 ? 127 : -127);
    case 3: return static_cast<int8_t>(triangle(i, entries, 127));
    default: return static_cast<int8_t>(i - 128);
  }
}

void ZindleSequencerStart(int n) {
  ZindleState& s = zs();
  SequencerState& q = s.sequencer;
  const uint16_t priority = priorityOf(n);
  const int playing = s.sound.playing;
  int loser = 0;  // a rejected or displaced sound
  uint16_t loserPriority = 0;
  // Equal low bytes let the newcomer win. If 0x0150 is playing and 0x0060 arrives, 0x60 beats
  // 0x50, and the old sound, being at least 256, may wait.
  const bool starts = playing == 0 || (priority & 0xFF) >= (q.playingPriority & 0xFF);
  if (starts) {
    // Raising before lowering keeps the count from touching 0 when a sound replaces itself.
    raiseUse(n);
    lowerUse(playing);
    loser = playing;
    loserPriority = q.playingPriority;
    s.sound.playing = static_cast<uint8_t>(n);
    q.playingPriority = priority;
  } else {
    loser = n;
    loserPriority = priority;
  }
  if (loser != 0 && loserPriority >= 256 && loser != q.waiting &&
      !(q.waiting != 0 && (q.waitingPriority & 0xFF) > (loserPriority & 0xFF))) {
    // The loser gets a use of its own for waiting, and the sound it pushes out gives its use up.
    raiseUse(loser);
    lowerUse(q.waiting);
    q.waiting = static_cast<uint8_t>(loser);
    q.waitingPriority = loserPriority;
  }
  if (!starts) return;
  for (SoundChannel& c : q.channels) field(c, kFieldCountdown) = 0;
  q.activeChannels = 0;
  const uint32_t block = soundBlock(n);
  if (block == 0 || ZindleBlockSize(block) < fmt::kSoundChannels + 8) return;
  for (int k = 0; k < kSoundChannels; ++k) {
    const uint8_t* b = ZindleBlock(block) + fmt::kSoundChannels + 2 * k;
    const uint16_t offset = static_cast<uint16_t>(b[0] | (b[1] << 8));
    // An offset of 0 means the sound does not use this channel.
    if (offset == 0) continue;
    SoundChannel& c = q.channels[k];
    c = SoundChannel{};
    // A countdown of 1 makes the next tick run the channel's first commands.
    field(c, kFieldCountdown) = 1;
    c.position = offset;
    field(c, kFieldSoundNumber) = static_cast<uint16_t>(n);
    ++q.activeChannels;
  }
}

void ZindleSequencerStop(int n) {
  ZindleState& s = zs();
  SequencerState& q = s.sequencer;
  if (q.pendingStart == n) q.pendingStart = -1;
  if (n != 0 && s.sound.playing == n) {
    s.sound.playing = 0;
    q.playingPriority = 0;
    lowerUse(n);
    for (SoundChannel& c : q.channels) field(c, kFieldCountdown) = 0;
    q.activeChannels = 0;
  }
  if (n != 0 && q.waiting == n) {
    q.waiting = 0;
    q.waitingPriority = 0;
    lowerUse(n);
  }
  // Comes after n has left the waiting place, so stopping n cannot bring n itself back.
  if (s.sound.playing == 0 && q.waiting != 0) {
    q.pendingStart = q.waiting;
    lowerUse(q.waiting);
    q.waiting = 0;
    q.waitingPriority = 0;
  }
}

void ZindleSequencerTick() {
  ZindleState& s = zs();
  SequencerState& q = s.sequencer;
  // While busy the output is silent and the channels stand still, so the sound later goes on from
  // the same place.
  if (s.sound.playing == 0 || s.busy.level != 0) {
    for (uint8_t& a : q.attenuation) a = 15;
    return;
  }
  for (SoundChannel& c : q.channels) {
    if (field(c, kFieldCountdown) == 0) continue;
    field(c, kFieldVolume) = static_cast<uint16_t>(field(c, kFieldVolume) + field(c, kFieldVolumeSlide));
    field(c, kFieldPitch) = static_cast<uint16_t>(field(c, kFieldPitch) + field(c, kFieldPitchSlide));
    int modulation = 0;
    if (c.vibrato != kNoTable) {
      uint32_t at = static_cast<uint32_t>(field(c, kFieldVibratoPosition)) + field(c, kFieldVibratoRate);
      at &= 0xFFFF;
      if (at != 0) {
        const uint16_t length = field(c, kFieldVibratoLength);
        if (at >= length) at -= length;
        field(c, kFieldVibratoPosition) = static_cast<uint16_t>(at);
        // A table byte of 127 with depth 512 gives 127 x 512 >> 8 = 254, just under four divisor
        // steps. It is added to the output pitch only, so it does not pile up in the pitch.
        modulation = (ZindleVibratoByte(c.vibrato, static_cast<int>(at / 16)) *
                      static_cast<int16_t>(field(c, kFieldVibratoDepth))) >> 8;
      }
    }
    field(c, kFieldOutputPitch) = static_cast<uint16_t>(field(c, kFieldPitch) + modulation);
    uint16_t& release = field(c, kFieldRelease);
    if (release != 0 && --release == 0) {
      field(c, kFieldEnvelopePosition) = kReleaseAt;
      field(c, kFieldEnvelopeCountdown) = 1;
    }
    // Commands run before the envelope step, so a note a channel starts on its own record gets its
    // first volume in the same tick.
    if (--field(c, kFieldCountdown) == 0) runCommands(c);
    stepEnvelope(c);
  }
  // A separate loop, because a channel's commands can change a record handled earlier.
  for (int k = 0; k < kSoundChannels; ++k) {
    const SoundChannel& c = q.channels[k];
    const bool active = c.fields[kFieldCountdown / 2] != 0;
    if (active && k < 3) q.divisors[k] = static_cast<uint16_t>(c.fields[kFieldOutputPitch / 2] / 64);
    // Volume 0xF000 gives attenuation 0, 0xC000 gives 3 and 0 gives 15, which is silence.
    q.attenuation[k] = active ? static_cast<uint8_t>(15 - c.fields[kFieldVolume / 2] / 4096) : 15;
  }
}

}  // namespace zindle
