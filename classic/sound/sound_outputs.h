#pragma once
// Where the sound system's output goes. In this program both outputs are
// sinks: the General-MIDI port's messages are discarded and the digital
// driver's output accepts its buffer and never asks for data (the audible
// music, voices and effects come from the audio client). The port and the
// driver keep their state exactly as if their output played. A recording sink
// lets tests read the bytes that were sent.

#include <cstdint>
#include <vector>

namespace vrask {

class MidiOutput {
 public:
  virtual ~MidiOutput() = default;
  virtual void Open(int port) { (void)port; }
  virtual void Send(const uint8_t* bytes, int length) { (void)bytes, (void)length; }  // 2 or 3 bytes
  virtual void Close() {}
};

// The digital driver's buffer source: fills length bytes, answers length / 2.
using DigitalFill = int (*)(uint8_t* destination, int length);

class DigitalOutput {
 public:
  virtual ~DigitalOutput() = default;
  // False refuses the output. Never calls fill by itself.
  virtual bool Open(int rate, int bits, int flags, int bufferBytes, DigitalFill fill) {
    (void)rate, (void)bits, (void)flags, (void)bufferBytes, (void)fill;
    return true;
  }
  virtual void Close() {}
};

// Keeps every message; tests read and clear `bytes`.
class RecordingMidiOutput : public MidiOutput {
 public:
  void Open(int port) override;
  void Send(const uint8_t* data, int length) override;
  void Close() override { ++closes; }

  std::vector<uint8_t> bytes;
  int opens = 0;
  int closes = 0;
  int port = -1;
};

// Keeps the fill routine so a test can pull buffers as an audio device would.
class RecordingDigitalOutput : public DigitalOutput {
 public:
  bool Open(int rate, int bits, int flags, int bufferBytes, DigitalFill fill) override;
  void Close() override;

  bool refuse = false;
  bool open = false;
  int rate = 0;
  int bits = 0;
  int bufferBytes = 0;
  DigitalFill fill = nullptr;
};

// Null puts back the discarding sinks. Set before the sound system starts.
void setSoundOutputs(MidiOutput* midi, DigitalOutput* digital);
MidiOutput& soundMidiOutput();
DigitalOutput& soundDigitalOutput();

}  // namespace vrask
