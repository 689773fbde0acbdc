#pragma once
// InputStream: a seeded stream of random player input for the monkey run.
// Each step of the stream (its index is what a report names) is one of: a
// burst of 2-5 clicks of the left, right and middle buttons, a pointer move,
// a key of the menus and the game, Shift going down or up (held across the
// steps between), Alt+Return; or, aimed at the room on show: a click on one
// of its things, a verb key and a click on a thing, a right click on a thing
// that opens the verb wheel and then a click on one of the verbs it offers,
// or the look's key F1. After a verb or a wheel's verb the next step waits
// for the sentence as a player does: while the player's character walks
// there, 8 s at most. With no room on show an aimed step heads back to it: with a
// menu on top it clicks one of its buttons; while the earlier game plays it
// presses Escape (its menu comes up); else (a fade, a load) it moves the
// pointer. A step becomes a few timed SDL-level input records;
// the steps follow each other 30-500 ms apart. The same seed, mix and window
// size give the same stream on every machine as long as the program shows
// the same things at the same moments: the generator and every draw from it
// are our own integer arithmetic.

#include <cstdint>
#include <string>
#include <vector>

#include "app/monkey/split_mix.h"

namespace monkey {

// Relative weights of the step kinds; 0 leaves a kind out.
struct InputMix {
  uint32_t clicks = 20;
  uint32_t moves = 25;
  uint32_t keys = 50;
  uint32_t shift = 4;
  uint32_t altReturn = 1;
  // Aimed at the room on show.
  uint32_t things = 0;
  uint32_t verbs = 0;
  uint32_t wheel = 0;
  uint32_t look = 0;

  uint32_t Total() const { return clicks + moves + keys + shift + altReturn + things + verbs + wheel + look; }
  // A run that starts in a room: mostly the room's verbs, things and the look,
  // a little of everything else.
  static InputMix Rooms();
  std::string ToString() const;  // as ParseInputMix reads it
};

// "clicks=20,moves=25,keys=50,shift=4,altreturn=1,things=0,verbs=0,wheel=0,look=0":
// names may be left out (they keep their value); false with a message for an
// unknown name or a bad number.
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

struct AimPoint {
  int32_t x = 0, y = 0;  // window pixels
  int32_t thing = 0;     // what is there, for the one who gave the point
};

// What an aimed step may aim at, asked of the program when the step is made.
class AimPoints {
 public:
  virtual ~AimPoints() = default;
  // A point on each thing of the room on show the player may act on; none
  // while no room is on show (a menu on top, the earlier game, a load).
  virtual void Things(std::vector<AimPoint>* out) = 0;
  // The room's thing a step aims at.
  virtual void Aimed(const AimPoint&) {}
  // A point on each button of the menu on top while it takes input.
  virtual void MenuButtons(std::vector<AimPoint>* out) = 0;
  // Another game than the room's takes the input with no menu over it (the
  // earlier game plays): Escape brings up its menu.
  virtual bool OtherGamePlays() = 0;
  // The player's character walks (a sentence on its way to its thing).
  virtual bool EgoWalks() = 0;
  // A point on each verb the open verb wheel offers; none while it is closed.
  virtual void WheelVerbs(std::vector<AimPoint>* out) = 0;
};

class InputStream {
 public:
  InputStream(uint64_t seed, const InputMix& mix, int32_t width, int32_t height);

  // The records of the next step, in time order (appended). An aimed step
  // asks `aim` (which may be null) where the things are. While the stream
  // waits for a sentence it appends nothing and only its time goes on.
  void NextStep(std::vector<InputRecord>* out, AimPoints* aim = nullptr);
  uint32_t GetStepCount() const { return step_; }
  static constexpr uint32_t kWaitStepMs = 20;         // how the wait for a sentence goes on
  static constexpr uint32_t kLongestWaitMs = 8000;
  uint32_t GetTimeMs() const { return timeMs_; }  // where the next step starts
  bool IsShiftHeld() const { return shiftHeld_; }

  // The keys a key step presses, in an order of their own (SDL key codes).
  static const std::vector<int32_t>& Keys();
  // The verb keys a verb step presses before its click (half the time the
  // last one again).
  static const std::vector<int32_t>& VerbKeys();

 private:
  uint32_t Below(uint32_t bound);             // 0 .. bound - 1
  uint32_t Between(uint32_t low, uint32_t high);  // low .. high, both included
  uint16_t ShiftMod() const;
  void Add(std::vector<InputRecord>* out, InputRecord record, uint32_t atMs);
  void Clicks(std::vector<InputRecord>* out);
  void Move(std::vector<InputRecord>* out);
  void Key(std::vector<InputRecord>* out, int32_t key, uint16_t mod);
  void Shift(std::vector<InputRecord>* out);
  void AltReturn(std::vector<InputRecord>* out);
  // The pointer onto a point, and after a rest one click of `button` there.
  void ClickAt(std::vector<InputRecord>* out, AimPoint at, uint8_t button, uint32_t restLow, uint32_t restHigh);
  bool PickPoint(const std::vector<AimPoint>& points, AimPoint* out);
  // A thing of the room on show into *at; with none, a step toward the room
  // instead (a menu's button, Escape or a pointer move) and false.
  bool RoomThing(std::vector<InputRecord>* out, AimPoints* aim, AimPoint* at);
  void Thing(std::vector<InputRecord>* out, AimPoints* aim);
  void Verb(std::vector<InputRecord>* out, AimPoints* aim);
  void Wheel(std::vector<InputRecord>* out, AimPoints* aim);
  void WheelPick(std::vector<InputRecord>* out, AimPoints* aim);
  void WaitForSentence();

  SplitMix64 random_;
  InputMix mix_;
  int32_t width_, height_;
  int32_t pointerX_, pointerY_;
  uint32_t timeMs_ = 0;
  uint32_t step_ = 0;
  bool shiftHeld_ = false;
  bool wheelPickNext_ = false;  // the step after a wheel's right click picks one of its verbs
  bool sentenceWaits_ = false;  // a verb step's sentence is waited for
  uint32_t waitedMs_ = 0;
  int32_t lastVerb_ = 0;        // the verb key of the last verb step
  std::vector<AimPoint> points_;
};

}  // namespace monkey
