#pragma once
// InputStream: a seeded stream of random player input for the monkey run.
// Each step of the stream (its index is what a report names) is one of: a
// burst of 2-5 clicks of the left, right and middle buttons, a pointer move,
// a key of the menus and the game, Shift going down or up (held across the
// steps between), or Alt+Return. A step becomes a few timed SDL-level input
// records; the steps follow each other 30-500 ms apart. The same seed, mix
// and window size give the same stream on every machine: the generator and
// every draw from it are our own integer arithmetic.

#include <cstdint>
#include <string>
#include <vector>

namespace monkey {

// Relative weights of the step kinds; 0 leaves a kind out.
struct InputMix {
  uint32_t clicks = 20;
  uint32_t moves = 25;
  uint32_t keys = 50;
  uint32_t shift = 4;
  uint32_t altReturn = 1;

  uint32_t Total() const { return clicks + moves + keys + shift + altReturn; }
};

// "clicks=20,moves=25,keys=50,shift=4,altreturn=1": names may be left out
// (they keep their value); false with a message for an unknown name or a bad number.
bool ParseInputMix(const std::string& text, InputMix* mix, std::string* error);

struct InputRecord {
  enum Kind : uint8_t { kMove, kButtonDown, kButtonUp, kKeyDown, kKeyUp };
  uint32_t atMs = 0;   // from the stream's start
  uint32_t step = 0;   // the step it belongs to
  Kind kind = kMove;
  int32_t x = 0, y = 0;  // window pixels (moves and buttons)
  uint8_t button = 0;    // 1 left, 2 middle, 3 right (SDL's numbers)
  int32_t key = 0;       // an SDL key code
  uint16_t mod = 0;      // SDL's modifier bits with the key
};

class InputStream {
 public:
  InputStream(uint64_t seed, const InputMix& mix, int32_t width, int32_t height);

  // The records of the next step, in time order (appended).
  void NextStep(std::vector<InputRecord>* out);
  uint32_t GetStepCount() const { return step_; }
  uint32_t GetTimeMs() const { return timeMs_; }  // where the next step starts
  bool IsShiftHeld() const { return shiftHeld_; }

  // The keys a key step presses, in an order of their own (SDL key codes).
  static const std::vector<int32_t>& Keys();

 private:
  uint64_t NextRandom();                      // splitmix64
  uint32_t Below(uint32_t bound);             // 0 .. bound - 1
  uint32_t Between(uint32_t low, uint32_t high);  // low .. high, both included
  void Add(std::vector<InputRecord>* out, InputRecord record, uint32_t atMs);
  void Clicks(std::vector<InputRecord>* out);
  void Move(std::vector<InputRecord>* out);
  void Key(std::vector<InputRecord>* out, int32_t key, uint16_t mod);
  void Shift(std::vector<InputRecord>* out);
  void AltReturn(std::vector<InputRecord>* out);

  uint64_t state_;
  InputMix mix_;
  int32_t width_, height_;
  int32_t pointerX_, pointerY_;
  uint32_t timeMs_ = 0;
  uint32_t step_ = 0;
  bool shiftHeld_ = false;
};

}  // namespace monkey
