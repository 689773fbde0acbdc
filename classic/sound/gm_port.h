#pragma once
// The General-MIDI port: the music driver's output stage. Each music player
// owns one part per MIDI channel it uses, taken from a pool of 32; melodic parts
// compete by priority for the 15 output channels (0-8, 10-15), and a part that
// never had a program change plays on the percussion channel 9. The port keeps
// a shadow of every controller it last sent per channel so it only sends
// changes, and a 128-note map per output channel. Part on/off, part volume,
// part transpose and detune are also reported to the audio client.
//
// Players, parts and channels are referred to by index (player 0-7, part 0-31,
// output channel 0-14); -1 is none. Channel 16 in the part operations below
// means every part of the player.

#include <cstdint>

namespace vrask {

inline constexpr int kPartPoolSize = 32;
inline constexpr int kSynthChannelCount = 15;
inline constexpr int kMidiChannelCount = 16;
inline constexpr int kPercussionChannel = 9;
inline constexpr int kEveryPart = 16;
inline constexpr uint8_t kNoProgram = 0xFF;

struct PlayerPart {
  int8_t owner = -1;          // player index; -1 while the part is in the pool
  int8_t previous = -1;       // the owner's list, newest first
  int8_t next = -1;
  int8_t synthChannel = -1;   // output channel index
  uint8_t program = kNoProgram;
  uint8_t bank = 0;
  uint8_t midiChannel = 0;    // the channel in the track
  uint8_t percussion = 1;     // until the first program change
  uint8_t on = 1;
  int8_t priorityOffset = 0;
  uint8_t effectivePriority = 0;
  uint8_t partVolume = 127;
  uint8_t effectivePartVolume = 0;
  int8_t panOffset = 0;
  int8_t effectivePan = 0;
  int8_t partTranspose = 0;
  int8_t effectiveTranspose = 0;
  int8_t detuneOffset = 0;
  int8_t effectiveDetune = 0;
  uint8_t reverb = 64;
  uint8_t chorus = 0;
  uint8_t modulation = 0;
  uint8_t sustain = 0;
  uint8_t bendRange = 2;      // semitones
  int bend = 0;
  int pitch = 0;              // 1/128 semitone, -2048..2047
};

struct SynthChannel {
  int8_t part = -1;
  uint8_t number = 0;         // MIDI channel 0-8, 10-15
  uint16_t notes[8] = {};     // note n: bit n % 16 of word n / 16
};

struct ChannelShadow {
  uint8_t volume = 127;
  int8_t pan = 0;
  int pitch = 0;
  uint8_t modulation = 0;
  uint8_t sustain = 0;
  uint8_t reverb = 64;
  uint8_t chorus = 0;
};

struct GmPortState {
  PlayerPart parts[kPartPoolSize];
  SynthChannel channels[kSynthChannelCount];
  ChannelShadow shadows[kMidiChannelCount];  // by MIDI channel number
  uint8_t percussionVolume = 127;
  uint8_t percussionProgram = 0;
};

// Start-up and shut-down streams; the device entry "GMD " is set by start-up.
void gmPortStart(int outputPort);
void gmPortStop();

int findPlayerPart(int player, int channel);         // -1 when the player has none on the channel
int partFor(int player, int channel);                // an existing part or a new one from the pool; -1 when none

// Track events and commands. Values arrive in their MIDI ranges or are clamped.
void partNoteOn(int player, int channel, int note, int velocity);
void partNoteOff(int player, int channel, int note);
void partProgramChange(int player, int channel, int program);
void partProgramAndBank(int player, int channel, int value);       // bank in the high byte
int partVolume(int player, int channel, int volume);               // reports the layer volume first; -1 without a part
void applyPartVolume(int player, int channel, int volume);         // the same without the report
void partPan(int player, int channel, int offset);
void partDetune(int player, int channel, int offset);              // reports the detune
void partPriority(int player, int channel, int offset);
void partTranspose(int player, int channel, int relative, int semitones);  // reports the transpose
void partBendRange(int player, int channel, int semitones);
void partPitchBend(int player, int channel, int value);            // -8192..8191
void partController(int player, int channel, int controller, int value);  // modulation, sustain, reverb, chorus
int partOn(int player, int channel, int on);                       // reports the layer first; -1 without a part

// Player-wide operations.
void releasePlayerSustain(int player);
int collectSoundingNotes(int player, uint16_t notes[128]);         // sets bit (MIDI channel) of notes[note]; the count
void silencePlayerChannels(int player);
void releasePlayerParts(int player);
void relinkPartOwners(int player);                                  // the parts in the player's list now belong to it
void reassignChannels();

// Raw messages (the music driver's busy count is raised around each send).
void sendMidi(uint8_t status, uint8_t data1, uint8_t data2);
void sendMidi2(uint8_t status, uint8_t data1);

}  // namespace vrask
