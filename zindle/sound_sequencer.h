#pragma once
// The sound sequencer: which sound plays (priorities, a resumable sound that
// waits and starts again from its beginning), and the four channels that the
// 240 Hz tick steps through the sound's commands and notes, with envelopes,
// vibrato and slides, into the voice settings (three square-wave divisors and
// four attenuations) that the tone generator plays.
// docs/formats/zindle-sound.md describes the sound data and the tables.

#include <cstdint>

#include "zindle/zindle_state.h"

namespace zindle {

// Field codes of a channel.
enum SoundField : uint8_t {
  kFieldCountdown = 0,
  kFieldPitch = 4,
  kFieldPitchSlide = 6,
  kFieldOutputPitch = 8,
  kFieldVolume = 10,
  kFieldVolumeSlide = 12,
  kFieldTempo = 14,
  kFieldGap = 16,
  kFieldTranspose = 18,
  kFieldRelease = 20,
  kFieldEnvelopePosition = 24,
  kFieldEnvelopeCountdown = 26,
  kFieldVibratoPosition = 30,
  kFieldVibratoRate = 32,
  kFieldVibratoDepth = 34,
  kFieldVibratoLength = 36,
  kFieldUser1 = 38,
  kFieldUser5 = 46,
  kFieldSoundNumber = 48,
};

// Adds delta to the field named by the code and returns its new value; codes
// that name no field (2, 22, 28, odd codes, codes past 48) give 0.
uint16_t ZindleSequencerField(SoundChannel& channel, int code, int delta);

void ZindleSequencerStart(int n);   // the priority rules; sound 0 is the silence of priority 127
void ZindleSequencerStop(int n);
void ZindleSequencerTick();         // one step of every channel, then the voice settings

// The built-in tables.
inline constexpr int kEnvelopeTables = 15;
inline constexpr int kNoiseEnvelopes = 12;   // one per semitone, after the 15
inline constexpr int kEnvelopePairs = 8;     // {value, duration} pairs of 16 bits
inline constexpr int kVibratoTables = 5;
uint16_t ZindleEnvelopeWord(int table, int byteOffset);  // 0 past the table
int8_t ZindleVibratoByte(int table, int index);          // index wraps within the table
uint16_t ZindleVibratoLength(int table);

}  // namespace zindle
