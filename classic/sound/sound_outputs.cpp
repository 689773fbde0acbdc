/*
 * Routes the sound system's output through two pointers that start at discarding sinks and can be
 * switched to others, such as the recording ones.
 */
#include "classic/sound/sound_outputs.h"

namespace vrask {

namespace {
MidiOutput g_discardMidi;
DigitalOutput g_silentDigital;
MidiOutput* g_midi = &g_discardMidi;
DigitalOutput* g_digital = &g_silentDigital;
}  // namespace

void RecordingMidiOutput::Open(int portNumber) {
  ++opens;
  port = portNumber;
}

void RecordingMidiOutput::Send(const uint8_t* data, int length) { bytes.insert(bytes.end(), data, data + length); }

bool RecordingDigitalOutput::Open(int rateHz, int bitCount, int, int buffer, DigitalFill fillRoutine) {
  // A refusal changes no field, so values from an earlier Open remain.
  if (refuse) return false;
  open = true;
  rate = rateHz;
  bits = bitCount;
  bufferBytes = buffer;
  fill = fillRoutine;
  return true;
}

void RecordingDigitalOutput::Close() {
  open = false;
  fill = nullptr;
}

// The sinks are borrowed, so each must outlive its use. Null selects the built-in sink, which
// keeps both getters' references valid.
void setSoundOutputs(MidiOutput* midi, DigitalOutput* digital) {
  g_midi = midi ? midi : &g_discardMidi;
  g_digital = digital ? digital : &g_silentDigital;
}

MidiOutput& soundMidiOutput() { return *g_midi; }
DigitalOutput& soundDigitalOutput() { return *g_digital; }

}  // namespace vrask
