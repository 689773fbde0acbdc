/*
 * Plays the tracks of the music players one timer period at a time. sequencerStart finds a sound's
 * first track and reads its opening delta; sequencerTimerStep then advances the running sequencers
 * and passes due events to dispatch, which calls the part functions, setTempo, the hooks or a
 * jump. A jump or stop can replace the position in the middle of that event loop, so jumpedFlag
 * makes the loop give up its own copy, and holdCount keeps the timer step out while a jump works.
 * Notes carried over a jump live in a fixed pool of nodes that move between the free, pending and
 * active lists until releaseHeldNotes ends them.
 */
#include "classic/sound/track_sequencer.h"

#include <algorithm>
#include <climits>

#include "classic/host/host_hooks.h"
#include "classic/sound/gm_port.h"
#include "classic/sound/sound_format.h"
#include "classic/sound/sound_system.h"
#include "classic/sound/track_reader.h"

namespace vrask {

// Sections: helpers, held-note lists, messages, dispatch, start and tempo,
// the timer step, jumps and carried notes, scanning jumps, loops and queries.

namespace {

namespace sf = sound_format;

SequencerState& sq() { return soundSystem().sequencer; }
TrackSequencer& seq(int index) { return soundSystem().sequencer.sequencers[index]; }
SequencePlayer& player(int index) { return soundSystem().music.players[index]; }

// Saturates instead of wrapping, so a very long position still reaches the host and queries as a
// large number, not a negative one.
int toInt(int64_t value) { return static_cast<int>(std::clamp<int64_t>(value, INT_MIN, INT_MAX)); }

// Callers take a null data pointer to mean that the sound has no such track.
TrackView findTrack(int sound, int track) {
  const SoundChunk chunk = findSoundChunk(sound, sf::kTagMTrk, track);
  return {chunk.data, chunk.length};
}

void reportSpeed(int s) {
  const TrackSequencer& q = seq(s);
  hostSetMusicCueSpeed(playerIdentity(s), player(s).sound, toInt(q.increment), toInt(q.baseIncrement));
}

// Beats count from 1, and beat 0 or less is taken as beat 1: beat 4, tick 100 gives 3 x 480 + 100
// = 1540. The product is formed in 64 bits so that large beats cannot overflow.
int64_t targetTicks(int beat, int tick) { return static_cast<int64_t>(tick) + (static_cast<int64_t>(std::max(beat, 1)) - 1) * sf::kTicksPerBeat; }

// Held-note lists (doubly linked by node index).
HeldNote& node(int index) { return soundSystem().sequencer.heldNotes[index]; }

// The node must be out of every list first, because both of its links are overwritten.
void pushBack(HeldNoteList& list, int index) {
  HeldNote& n = node(index);
  n.previous = list.tail;
  n.next = -1;
  if (list.tail >= 0) {
    node(list.tail).next = static_cast<int8_t>(index);
  } else {
    list.head = static_cast<int8_t>(index);
  }
  list.tail = static_cast<int8_t>(index);
}

// The list passed in must be the one that holds the node: when the node is at an end, that list's
// head or tail is moved. Both links are reset to -1, so a loop that unlinks while walking has to
// save next beforehand.
void unlink(HeldNoteList& list, int index) {
  HeldNote& n = node(index);
  if (n.previous >= 0) {
    node(n.previous).next = n.next;
  } else {
    list.head = n.next;
  }
  if (n.next >= 0) {
    node(n.next).previous = n.previous;
  } else {
    list.tail = n.previous;
  }
  n.previous = n.next = -1;
}

// Moves the nodes from head to tail, which keeps their order and leaves the source list empty.
void appendList(HeldNoteList& to, HeldNoteList& from) {
  while (from.head >= 0) {
    const int index = from.head;
    unlink(from, index);
    pushBack(to, index);
  }
}

// Hook matching: id 0 always fires; another id fires when it equals the stored
// value, and an id below 128 fires only once.
bool hookFires(uint8_t& stored, int id) {
  if (id == 0) return true;
  if (id != stored) return false;
  // Clearing disarms the hook: once id 5 has fired, a second message with id 5 no longer matches
  // until the value is stored again.
  if (id < 128) stored = 0;
  return true;
}

// Unpacks count bytes sent as two nibbles each (high first) from data[from].
bool unpack(const uint8_t* data, uint32_t size, uint32_t from, int count, uint8_t* out) {
  // Testing from against size first keeps the unsigned subtraction from wrapping. The quotient is
  // the number of whole nibble pairs left, so 7 bytes need 14 more bytes of data.
  if (from > size || (size - from) / 2 < static_cast<uint32_t>(count)) return false;
  for (int i = 0; i < count; ++i) {
    // The nibbles 0x0C and 0x08 give 0xC8, or 200.
    out[i] = static_cast<uint8_t>(((data[from + 2 * i] & 0x0F) << 4) | (data[from + 2 * i + 1] & 0x0F));
  }
  return true;
}

int u16(const uint8_t* bytes) { return (bytes[0] << 8) | bytes[1]; }

// The sound system's own message (data from the 0x7D byte, closing byte included).
void soundMessage(int s, const uint8_t* data, uint32_t size, bool scan) {
  // Three bytes are the least that the reads of data[1] and data[2] below need.
  if (size >= static_cast<uint32_t>(sf::kMessageLimit) || size < 3) return;
  const uint8_t code = data[1];
  const int channel = data[2] & 0x0F;
  uint8_t* hooks = player(s).hooks;
  uint8_t v[10];
  switch (code) {
    case sf::kMsgJumpHook:
      // The scan test comes first, so scanning over a jump hook neither jumps nor uses up its
      // stored id.
      if (!scan && unpack(data, size, sf::kMessagePayload, 7, v) && hookFires(hooks[kHookJump], v[0])) {
        sequencerJump(s, u16(v + 1), u16(v + 3), u16(v + 5));
      }
      break;
    case sf::kMsgTransposeHook:
      // Unlike the jump hook, this hook and the part hooks below fire during a scan too, and an id
      // below 128 is used up there as well.
      if (unpack(data, size, sf::kMessagePayload, 3, v) && hookFires(hooks[kHookTranspose], v[0])) {
        setPlayerTranspose(s, v[1], static_cast<int8_t>(v[2]));
      }
      break;
    case sf::kMsgPartOnHook:
      if (unpack(data, size, sf::kMessagePayload, 2, v) && hookFires(hooks[kHookPartOn + channel], v[0])) {
        partOn(s, channel, v[1]);
      }
      break;
    case sf::kMsgPartVolumeHook:
      if (unpack(data, size, sf::kMessagePayload, 2, v) && hookFires(hooks[kHookPartVolume + channel], v[0])) {
        partVolume(s, channel, v[1]);
      }
      break;
    case sf::kMsgProgramHook:
      if (unpack(data, size, sf::kMessagePayload, 2, v) && hookFires(hooks[kHookProgram + channel], v[0])) {
        partProgramChange(s, channel, v[1]);
      }
      break;
    case sf::kMsgPartTransposeHook:
      if (unpack(data, size, sf::kMessagePayload, 3, v) && hookFires(hooks[kHookPartTranspose + channel], v[0])) {
        partTranspose(s, channel, v[1], static_cast<int8_t>(v[2]));
      }
      break;
    case sf::kMsgMarkers: {
      const int sound = player(s).sound;
      // The bound leaves out the last byte, which closes the message and is not a marker.
      for (uint32_t i = sf::kMessagePayload; i + 1 < size; ++i) {
        // A marker's commands may stop this player or hand it to another sound.
        if (player(s).state == 0 || player(s).sound != sound) break;
        reportMarker(s, data[i]);
      }
      break;
    }
    case sf::kMsgSetLoop:
      if (unpack(data, size, sf::kMessagePayload, 10, v)) setLoop(s, u16(v), u16(v + 2), u16(v + 4), u16(v + 6), u16(v + 8));
      break;
    case sf::kMsgClearLoop: clearLoop(s); break;
    case sf::kMsgBankProgram:
      // Four nibbles form one 16-bit number, high nibble first: 0, 1, 2, 3 gives 0x0123.
      if (size >= sf::kMessagePayload + 4u) {
        const uint8_t* n = data + sf::kMessagePayload;
        partProgramAndBank(s, channel, ((n[0] & 15) << 12) | ((n[1] & 15) << 8) | ((n[2] & 15) << 4) | (n[3] & 15));
      }
      break;
    default: break;  // device-specific data (0x10, 0x11, 0x21) and unknown codes change nothing
  }
}

// Controllers 10, 17 and 18 are centred on 64: values 0 to 127 become -64 to 63. Numbers without a
// case have no effect.
void controller(int s, int channel, int number, int value) {
  switch (number) {
    case 1:
    case 64:
    case 91:
    case 93: partController(s, channel, number, value); break;
    case 7: partVolume(s, channel, value); break;
    case 10: partPan(s, channel, value - 64); break;
    case 16: partBendRange(s, channel, value); break;
    case 17: partDetune(s, channel, value - 64); break;
    case 18: partPriority(s, channel, value - 64); break;
    default: break;
  }
}

// The note indexes a table of 128 entries and the channel picks one of 16 bits, so the same key on
// two channels is tracked separately.
void setScanBit(int note, int channel, bool on) {
  uint16_t& bits = sq().scanNotes[note];
  bits = static_cast<uint16_t>(on ? bits | (1u << channel) : bits & ~(1u << channel));
}

// One read event, played or (in scan mode) only noted.
void dispatch(int s, const TrackView& track, const TrackEvent& e, bool scan) {
  const int channel = e.status & 0x0F;
  // In a scan just the notes and the jump hook are held back. Programs, controllers, bends and
  // tempo act at once, so the player has its proper settings when it reaches the target.
  switch (e.status >> 4) {
    case 0x8:
      if (scan) {
        setScanBit(e.data1, channel, false);
      } else {
        partNoteOff(s, channel, e.data1);
      }
      break;
    case 0x9:
      if (scan) {
        setScanBit(e.data1, channel, e.data2 > 0);
      } else if (e.data2 > 0) {
        partNoteOn(s, channel, e.data1, e.data2);
      } else {
        partNoteOff(s, channel, e.data1);
      }
      break;
    case 0xB: controller(s, channel, e.data1, e.data2); break;
    case 0xC: partProgramChange(s, channel, e.data1); break;
    // Joins the two 7-bit halves into a signed bend around 0: data2 64 with data1 0 gives 0, 0
    // with 0 gives -8192, and 127 with 127 gives 8191.
    case 0xE: partPitchBend(s, channel, (e.data2 - 64) * 128 + e.data1); break;
    case 0xF:
      // The length is tested before the first data byte is looked at, since an event may carry no
      // data.
      if (e.status == sf::kSysEx && e.length > 0 && track.data[e.offset] == sf::kMessageMark) {
        soundMessage(s, track.data + e.offset, e.length, scan);
      } else if (e.status == sf::kMeta && e.metaType == sf::kMetaTempo && e.length == 3) {
        const uint8_t* t = track.data + e.offset;
        setTempo(s, (t[0] << 16) | (t[1] << 8) | t[2]);
      }
      break;
    default: break;  // 0xA0 and 0xD0 are ignored
  }
}

// A strike with velocity 0 counts as a release, as it does in dispatch.
bool isNoteOff(const TrackEvent& e) { return (e.status >> 4) == 0x8 || ((e.status >> 4) == 0x9 && e.data2 == 0); }
bool isNoteOn(const TrackEvent& e) { return (e.status >> 4) == 0x9 && e.data2 > 0; }

// Carries the notes that sound now over a jump: each one whose release the old
// position would have reached is released that many ticks after the jump,
// unless the new position strikes it again before then.
void carryNotesOver(int s, const TrackView& oldTrack, const TrackView& newTrack, uint32_t newPosition, int64_t newAhead) {
  SequencerState& g = sq();
  const TrackSequencer& q = seq(s);
  std::fill(std::begin(g.scanNotes), std::end(g.scanNotes), 0);
  // The count says how many releases to look for, which lets the search end before the track does.
  int counted = collectSoundingNotes(s, g.scanNotes);
  // Ticks from now to the next event on the old track. During event dispatch nextEventTime lies
  // behind totalTicks, so the distance is held at 0.
  int64_t a = std::max<int64_t>(0, q.nextEventTime - q.totalTicks);
  uint32_t position = q.readOffset;
  while (counted > 0) {
    TrackEvent e;
    if (readTrackEvent(oldTrack, &position, &e) != TrackRead::kEvent) break;
    const int channel = e.status & 0x0F;
    // Clearing the bit makes the first matching release count and later ones for the same key
    // pass.
    if (isNoteOff(e) && (g.scanNotes[e.data1] & (1u << channel))) {
      setScanBit(e.data1, channel, false);
      --counted;
      const int index = g.freeNotes.head;
      if (index < 0) break;  // the pool is used up: the rest is not carried
      unlink(g.freeNotes, index);
      HeldNote& n = node(index);
      n.note = e.data1;
      n.channel = static_cast<uint8_t>(channel);
      n.sequencer = static_cast<int8_t>(s);
      n.offTime = a;
      n.elapsed = 0;
      n.fraction = 0;
      pushBack(g.pendingNotes, index);
    }
    uint32_t delta = 0;
    if (!readTrackDelta(oldTrack, &position, &delta)) break;
    a += delta;
  }
  int64_t latest = 0;
  // The bits now serve as a quick filter for strikes in the new track, and the latest release time
  // bounds how far that track is read.
  for (int i = g.pendingNotes.head; i >= 0; i = node(i).next) {
    setScanBit(node(i).note, node(i).channel, true);
    latest = std::max(latest, node(i).offTime);
  }
  int64_t b = newAhead;
  uint32_t position2 = newPosition;
  while (b < latest) {
    TrackEvent e;
    if (readTrackEvent(newTrack, &position2, &e) != TrackRead::kEvent) break;
    const int channel = e.status & 0x0F;
    if (isNoteOn(e) && (g.scanNotes[e.data1] & (1u << channel))) {
      for (int i = g.pendingNotes.head; i >= 0;) {
        const int next = node(i).next;
        // A strike at or after the release time leaves the release in place. With a release due
        // after 860 ticks, a strike after 100 drops it, because otherwise the new note would be
        // cut short.
        if (node(i).note == e.data1 && node(i).channel == channel && node(i).offTime > b) {
          unlink(g.pendingNotes, i);
          pushBack(g.freeNotes, i);
        }
        i = next;
      }
    }
    uint32_t delta = 0;
    if (!readTrackDelta(newTrack, &position2, &delta)) break;
    b += delta;
  }
  // From here on releaseHeldNotes counts the notes down. The pending list is empty again for the
  // next jump.
  appendList(g.activeNotes, g.pendingNotes);
}

// Jump step 7: the sequencer takes the new position.
void takePosition(int s, int track, int beat, int tick, int64_t target, int64_t nextTime, uint32_t position) {
  TrackSequencer& q = seq(s);
  // Beat 0 is stored as 1 to agree with targetTicks.
  q.beat = beat != 0 ? beat : 1;
  q.tick = tick;
  hostJumpMusicCue(playerIdentity(s), player(s).sound, track, toInt(q.baseIncrement), toInt(target), q.tempo);
  q.totalTicks = target;
  q.nextEventTime = nextTime;
  q.fraction = 0;
  q.readOffset = position;
  // A jump within the track keeps the loop count, which lets a loop's own jump leave its remaining
  // passes intact.
  if (track != q.track) {
    q.track = track;
    q.loopCount = 0;
  }
}

void stepSequencer(int s) {
  SequencerState& g = sq();
  TrackSequencer& q = seq(s);
  // Whole ticks move the position and the 16-bit remainder is kept, so rounding does not build up.
  // With an increment of 188743 the first period moves 2 ticks and keeps 57671; the next sums to
  // 246414, moves 3 and keeps 49806.
  const uint64_t sum = static_cast<uint64_t>(q.fraction) + static_cast<uint64_t>(q.increment);
  const int64_t whole = static_cast<int64_t>(sum >> 16);
  q.fraction = static_cast<uint32_t>(sum & 0xFFFF);
  q.totalTicks += whole;
  int64_t tick = q.tick + whole;
  if (tick >= sf::kTicksPerBeat) {
    q.beat += tick / sf::kTicksPerBeat;
    tick %= sf::kTicksPerBeat;
  }
  q.tick = static_cast<int>(tick);
  if (q.loopCount != 0 && static_cast<uint32_t>(q.beat) >= static_cast<uint32_t>(q.loopEndBeat) &&
      static_cast<uint32_t>(q.tick) >= static_cast<uint32_t>(q.loopEndTick)) {
    // The count falls before the jump, so a count of 2 plays the passage three times in all.
    --q.loopCount;
    sequencerJump(s, q.track, q.loopStartBeat, q.loopStartTick);
  }
  if (q.state == 0 || q.totalTicks < q.nextEventTime) return;
  const TrackView track = findTrack(q.sound, q.track);
  if (!track.data) {
    stopPlayer(s);
    return;
  }
  // An earlier jump, such as the loop's own above, leaves the flag set. Without this reset the
  // event loop would stop after its first event.
  g.jumpedFlag = false;
  uint32_t position = q.readOffset;
  // The comparison is strict: an event whose time equals the position waits for the next period.
  // That is why an event at a jump target is not lost or played twice.
  while (q.totalTicks > q.nextEventTime) {
    TrackEvent e;
    if (readTrackEvent(track, &position, &e) != TrackRead::kEvent) {
      stopPlayer(s);  // the end of the track, or an event that cannot be read
      return;
    }
    dispatch(s, track, e, false);
    // Returning here skips the store of readOffset below, which would overwrite the offset the
    // jump has just set.
    if (g.jumpedFlag) return;  // a jump or a stop replaced the position
    uint32_t delta = 0;
    if (!readTrackDelta(track, &position, &delta)) {
      stopPlayer(s);  // a track that runs out without its end event
      return;
    }
    q.nextEventTime += delta;
  }
  q.readOffset = position;
}

}  // namespace

void resetSequencers() {
  SequencerState& g = sq();
  // This empties the lists and leaves every node unlinked, as pushBack needs.
  g = SequencerState{};
  for (int i = 0; i < kHeldNoteCount; ++i) pushBack(g.freeNotes, i);
}

int setTempo(int s, int microsecondsPerBeat) {
  if (microsecondsPerBeat < 32) return -1;  // it would halve to 0
  TrackSequencer& q = seq(s);
  int64_t a = kTimerTicksFactor;
  int64_t b = microsecondsPerBeat;
  // Halving both sides keeps their ratio while bringing them within 16 bits. For 500000 five
  // halvings give 45000 and 15625, and 45000 x 65536 / 15625 is 188743 once the fraction is
  // dropped.
  while (a > 65535 || b > 65535) {
    a >>= 1;
    b >>= 1;
  }
  q.tempo = microsecondsPerBeat;
  q.baseIncrement = a * 65536 / b;
  q.increment = q.baseIncrement * q.speed / kNormalSpeed;
  reportSpeed(s);
  return 0;
}

// The increment is taken from baseIncrement, not from its last value, so repeated changes do not
// add up. At speed 0 the increment is 0 and both the position and the carried notes stand still.
int setSpeed(int s, int speed) {
  TrackSequencer& q = seq(s);
  q.speed = static_cast<uint8_t>(std::clamp(speed, 0, 255));
  q.increment = q.speed * q.baseIncrement / kNormalSpeed;
  reportSpeed(s);
  return 0;
}

int sequencerStart(int s, int sound) {
  TrackSequencer& q = seq(s);
  q.sound = sound;
  q.track = 0;
  q.fraction = 0;
  q.loopCount = 0;
  q.loopStartBeat = 1;
  q.loopStartTick = 0;
  q.loopEndBeat = 1;
  q.loopEndTick = 0;
  // setTempo still applies the speed left from before, so the increment is put back to normal
  // speed and reported again below.
  setTempo(s, 500000);
  q.speed = kNormalSpeed;
  q.increment = q.baseIncrement;
  reportSpeed(s);
  const TrackView track = findTrack(sound, 0);
  uint32_t position = 0;
  uint32_t delta = 0;
  if (!track.data || !readTrackDelta(track, &position, &delta)) return -1;
  // The position begins at the first event, so silence at the start is skipped. An opening delta
  // of 1000 starts at beat 3, tick 40.
  q.nextEventTime = q.totalTicks = delta;
  q.readOffset = position;
  q.beat = 1 + delta / sf::kTicksPerBeat;
  q.tick = static_cast<int>(delta % sf::kTicksPerBeat);
  q.state = 1;
  return 0;
}

void sequencerStop(int s) {
  // The flag makes a running event loop return before it reads on or stores a position.
  seq(s).state = 0;
  sq().jumpedFlag = true;
}

// While a hold is on, no position moves. The state is tested again for each sequencer, so one
// stopped by an event of an earlier one is passed over.
void sequencerTimerStep() {
  if (sq().holdCount != 0) return;
  for (int s = 0; s < kSequencerCount; ++s) {
    if (seq(s).state == 1) stepSequencer(s);
  }
}

// Each call counts one timer period at the increment the note's sequencer has now, so a tempo or
// speed change after the jump also moves the release.
void releaseHeldNotes() {
  SequencerState& g = sq();
  for (int i = g.activeNotes.head; i >= 0;) {
    const int next = node(i).next;
    HeldNote& n = node(i);
    const uint64_t sum = static_cast<uint64_t>(n.fraction) + static_cast<uint64_t>(seq(n.sequencer).increment);
    n.elapsed += static_cast<int64_t>(sum >> 16);
    n.fraction = static_cast<uint32_t>(sum & 0xFFFF);
    if (n.elapsed >= n.offTime) {
      partNoteOff(n.sequencer, n.channel, n.note);
      unlink(g.activeNotes, i);
      pushBack(g.freeNotes, i);
    }
    i = next;
  }
}

// Finds the first event at or after the target without dispatching those before it, so skipped
// programs, tempos and hooks have no effect. Returns -1 with the position untouched when the
// sequencer is idle, the track is missing or the target lies past its end.
int sequencerJump(int s, int track, int beat, int tick) {
  SequencerState& g = sq();
  TrackSequencer& q = seq(s);
  if (q.state == 0) return -1;
  const TrackView target = findTrack(q.sound, track);
  const TrackView current = findTrack(q.sound, q.track);
  if (!target.data || !current.data) return -1;
  // Each way out from here on must lower the count again, or the timer step would stay blocked.
  ++g.holdCount;
  const int64_t goal = targetTicks(beat, tick);
  uint32_t position = 0;
  int64_t time = 0;
  bool ok = true;
  // Delta times can be read in one direction only, so going back or to another track means reading
  // from the start. A forward move goes on from the stored position.
  if (track != q.track || goal < q.totalTicks) {
    uint32_t first = 0;
    ok = readTrackDelta(target, &position, &first);
    time = first;
  } else {
    position = q.readOffset;
    time = q.nextEventTime;
  }
  while (ok && time < goal) {
    TrackEvent e;
    uint32_t delta = 0;
    ok = readTrackEvent(target, &position, &e) == TrackRead::kEvent && readTrackDelta(target, &position, &delta);
    time += delta;
  }
  if (!ok) {
    --g.holdCount;
    return -1;
  }
  releasePlayerSustain(s);
  // This has to come before takePosition, because it reads the old offset and times to find when
  // the sounding notes would have ended.
  carryNotesOver(s, current, target, position, time - goal);
  takePosition(s, track, beat, tick, goal, time, position);
  --g.holdCount;
  g.jumpedFlag = true;
  return 0;
}

// Reaches the target by running the track from its start in scan mode, so settings made on the way
// apply, then strikes the notes still held there. The channels are silenced before the track is
// read, so a target past the end returns -1 with the notes already cut off.
int sequencerScanJump(int s, int track, int beat, int tick) {
  SequencerState& g = sq();
  TrackSequencer& q = seq(s);
  if (q.state == 0) return -1;
  const TrackView target = findTrack(q.sound, track);
  if (!target.data) return -1;
  ++g.holdCount;
  silencePlayerChannels(s);
  std::fill(std::begin(g.scanNotes), std::end(g.scanNotes), 0);
  g.scanMode = 1;
  const int64_t goal = targetTicks(beat, tick);
  uint32_t position = 0;
  uint32_t first = 0;
  bool ok = readTrackDelta(target, &position, &first);
  int64_t time = first;
  while (ok && time < goal) {
    TrackEvent e;
    ok = readTrackEvent(target, &position, &e) == TrackRead::kEvent;
    if (!ok) break;
    dispatch(s, target, e, true);
    // A marker's commands may have stopped the player: nothing is struck for it.
    ok = q.state == 1;
    uint32_t delta = 0;
    ok = ok && readTrackDelta(target, &position, &delta);
    time += delta;
  }
  g.scanMode = 0;
  if (!ok) {
    --g.holdCount;
    return -1;
  }
  // The scan kept one bit per note and no velocity, hence the fixed 80. Notes are struck in order
  // of key, then channel.
  for (int note = 0; note < 128; ++note) {
    for (int channel = 0; channel < kMidiChannelCount; ++channel) {
      if (g.scanNotes[note] & (1u << channel)) partNoteOn(s, channel, note, 80);
    }
  }
  takePosition(s, track, beat, tick, goal, time, position);
  --g.holdCount;
  g.jumpedFlag = true;
  return 0;
}

int setLoop(int s, int count, int startBeat, int startTick, int endBeat, int endTick) {
  // The end beat must be at least two above the start: 3 to 5 is accepted, 3 to 4 refused. A
  // refusal leaves the previous loop as it was, and the wider type keeps the sum from overflowing.
  if (static_cast<int64_t>(startBeat) + 1 >= endBeat) return -1;
  TrackSequencer& q = seq(s);
  q.loopCount = count;
  q.loopStartBeat = startBeat;
  q.loopStartTick = startTick;
  q.loopEndBeat = endBeat;
  q.loopEndTick = endTick;
  return 0;
}

// Clearing the count is enough to end the loop; the bounds stay and can still be queried.
int clearLoop(int s) {
  seq(s).loopCount = 0;
  return 0;
}

int sequencerQuery(int s, int parameter) {
  const TrackSequencer& q = seq(s);
  switch (parameter) {
    case 5: return q.speed;
    case 6: return q.track;
    case 7: return toInt(q.beat);
    case 8: return q.tick;
    case 9: return q.loopCount;
    case 10: return q.loopStartBeat;
    case 11: return q.loopStartTick;
    case 12: return q.loopEndBeat;
    case 13: return q.loopEndTick;
    default: return -1;
  }
}

}  // namespace vrask
