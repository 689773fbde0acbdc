#pragma once
// ScreenWatch: what the monkey run holds a screen to. Told each key-down the
// program is about to read and what every frame showed, it finds
//  - a key left unanswered: on a menu that takes input, Return (without Alt)
//    and the back keys (Escape, BackSpace) must change something within the
//    answer time: the screen on top, whether it takes input, or its picture.
//    Screens where such a key may rightly do nothing are named in
//    screen_watch.cpp (the title menu has nowhere to go back to, a message
//    box is answered by its buttons only, an empty slot cannot be loaded);
//  - a screen that stopped answering: Up, Down, Left, Right and Return each
//    went in and nothing changed from the first of them to the answer time
//    after the last; on any menu one of them moves something;
//  - a transition that never ends: a menu that does not take input, or a
//    loading job, for longer than the transition limit;
//  - a look at odds with the overlay: the Game's look has settled on one
//    picture while the overlay draws for the other, for the answer time
//    (the frames say so; the watch only keeps the time).
// A still screen may draw into two targets by turns: a picture is new when
// it is neither of the two frames' before the key. The program drops a
// key-down that comes less than 100 ms after the last one it took
// (modifiers aside): the watch does the same, so a key the program rightly
// dropped is owed nothing. Pure bookkeeping, no SDL.

#include <cstdint>
#include <string>

namespace monkey {

// What a frame showed.
struct ScreenState {
  std::string name;          // the screen (the task on top), for reports
  const void* id = nullptr;  // changes when another screen is on top
  bool menu = false;         // a front-end menu is on top
  bool waiting = false;      // ... and takes input
  bool settling = false;     // a transition or a load that must end
  uint64_t picture = 0;      // a hash of the frame's picture
  std::string lookAtOdds;    // non-empty: how the settled look and the overlay's differ
};

struct Finding {
  enum Kind { kNoAnswer, kStoppedAnswering, kEndlessTransition, kLookAtOdds };
  Kind kind = kNoAnswer;
  std::string screen;
  uint32_t step = 0;   // the stream step of the (first) key, or the last step before the transition began
  uint32_t atMs = 0;   // when that key went in, or when the transition began
  std::string what;    // a sentence for the report
};

class ScreenWatch {
 public:
  static constexpr uint32_t kKeyGapMs = 100;  // the program's own gap between two key-downs

  struct Limits {
    uint32_t answerMs = 1000;
    uint32_t transitionMs = 15000;
  };

  explicit ScreenWatch(const Limits& limits) : limits_(limits) {}

  // A key-down (SDL key code and modifiers) the program reads in the frame at
  // nowMs, from stream step `step`; the screen is the one the last frame showed.
  void OnKeyDown(uint32_t step, uint32_t nowMs, int32_t key, uint16_t mod);
  // After each frame; the latest stream step that went in so far.
  void OnFrame(uint32_t nowMs, uint32_t step, const ScreenState& state);
  // The program started afresh (a new window): nothing is owed any more.
  void Reset();

  bool HasFinding() const { return hasFinding_; }
  const Finding& GetFinding() const { return finding_; }
  void ClearFinding() { hasFinding_ = false; }

 private:
  // Keys that went in on one screen, and what it showed before the first.
  struct Wait {
    bool open = false;
    uint32_t step = 0, atMs = 0, lastKeyMs = 0;
    int32_t key = 0;    // the key owed an answer
    uint32_t keys = 0;  // bits of the arrows and Return that went in
    ScreenState on;
    uint64_t earlierPicture = 0;

    void Begin(uint32_t step, uint32_t nowMs, int32_t key, const ScreenState& on, uint64_t earlierPicture);
    bool Changed(const ScreenState& now) const;
  };

  bool MustAnswer(int32_t key, uint16_t mod) const;
  void Find(Finding::Kind kind, const std::string& screen, uint32_t step, uint32_t atMs, const std::string& what);

  Limits limits_;
  ScreenState last_;
  uint64_t earlierPicture_ = 0;  // the picture of the frame before last_
  bool seen_ = false;
  // The program's key gap.
  uint32_t keyGapEndMs_ = 0;
  bool keyTaken_ = false;
  Wait owed_;   // the earliest key still owed an answer
  Wait quiet_;  // the arrows and Return since the screen last changed
  // The transition under way.
  const void* settlingId_ = nullptr;
  uint32_t settlingSinceMs_ = 0, settlingStep_ = 0;
  bool settlingReported_ = false;
  // The look at odds with the overlay since then.
  bool oddsSeen_ = false;
  uint32_t oddsSinceMs_ = 0, oddsStep_ = 0;
  bool oddsReported_ = false;
  bool hasFinding_ = false;
  Finding finding_;
};

}  // namespace monkey
