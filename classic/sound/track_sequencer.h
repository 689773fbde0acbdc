#pragma once
// The track sequencer: each music player walks one "MTrk" chunk of its sound,
// a MIDI track of events with variable-length delta times at 480 ticks per
// beat, on the sound system's 3 ms timer. Tempo and speed become a 16.16 tick
// increment per period; events go to the player's parts; the sound system's own
// system-exclusive messages set hooks, markers, loops and bank-and-program; a
// jump moves to another track and position while sounding notes are carried
// over. Every start, jump and speed change is reported to the audio client.
//
// The sequencer keeps byte offsets into its track, never addresses: the track
// is found again in the sound on every step, and every read is checked against
// the track's length.

#include <cstdint>

namespace vrask {

inline constexpr int kSequencerCount = 8;
inline constexpr int kHeldNoteCount = 24;
inline constexpr int kNormalSpeed = 128;
inline constexpr int64_t kTimerTicksFactor = 1440000;  // 3,000 microseconds per period x 480 ticks per beat

struct TrackSequencer {
  uint8_t state = 0;          // 0 idle, 1 running
  int sound = 0;
  uint32_t readOffset = 0;    // from the start of the track's data to the next event
  int track = 0;              // which "MTrk" chunk of the sound (0 = first)
  int64_t beat = 1;
  int tick = 0;               // 0-479
  int64_t totalTicks = 0;
  int64_t nextEventTime = 0;
  uint32_t fraction = 0;      // low 16 bits used
  int tempo = 500000;         // microseconds per beat
  int64_t baseIncrement = 0;  // 16.16 ticks per period at speed 128
  uint8_t speed = kNormalSpeed;
  int64_t increment = 0;      // baseIncrement x speed / 128
  int loopCount = 0;
  int loopStartBeat = 1;
  int loopStartTick = 0;
  int loopEndBeat = 1;
  int loopEndTick = 0;
};

struct HeldNote {
  int8_t previous = -1;
  int8_t next = -1;
  uint8_t note = 0;
  uint8_t channel = 0;
  int8_t sequencer = -1;
  int64_t offTime = 0;        // ticks
  int64_t elapsed = 0;
  uint32_t fraction = 0;
};

struct HeldNoteList {
  int8_t head = -1;
  int8_t tail = -1;
};

struct SequencerState {
  TrackSequencer sequencers[kSequencerCount];
  uint8_t holdCount = 0;      // while non-zero the timer step skips every sequencer
  bool jumpedFlag = false;    // a jump or a stop replaced the position under the event loop
  int scanMode = 0;
  uint16_t scanNotes[128] = {};  // one bit per MIDI channel
  HeldNote heldNotes[kHeldNoteCount];
  HeldNoteList freeNotes;
  HeldNoteList pendingNotes;
  HeldNoteList activeNotes;
};

void resetSequencers();                                   // idle, hold 0, every held note free
int sequencerStart(int sequencer, int sound);             // 0 / -1 without a track
void sequencerStop(int sequencer);
void sequencerTimerStep();
void releaseHeldNotes();
int setTempo(int sequencer, int microsecondsPerBeat);     // -1 for tempos that halve to 0 (below 32)
int setSpeed(int sequencer, int speed);
int sequencerJump(int sequencer, int track, int beat, int tick);
int sequencerScanJump(int sequencer, int track, int beat, int tick);
int setLoop(int sequencer, int count, int startBeat, int startTick, int endBeat, int endTick);
int clearLoop(int sequencer);
int sequencerQuery(int sequencer, int parameter);         // parameters 5-13; -1 for others

}  // namespace vrask
