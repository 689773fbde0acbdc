/*
 * Turns key-downs and frame states into at most one pending finding, using only the times the
 * caller passes in. OnKeyDown judges a key against the last stored frame and may open a wait that
 * holds a copy of it. OnFrame closes a wait when the screen moves on, or reports it once its time
 * is up, and times transitions and odd looks by itself. It stores the new frame last, so a key
 * that comes before the first frame opens no wait.
 */
#include "app/monkey/screen_watch.h"

#include <SDL2/SDL_keycode.h>

#include "game/input/host_input_events.h"

namespace monkey {
namespace {

const char* KeyName(int32_t key) {
  switch (key) {
    case SDLK_RETURN: return "Return";
    case SDLK_ESCAPE: return "Escape";
    case SDLK_BACKSPACE: return "BackSpace";
    default: return "a key";
  }
}

// The keys of which one moves something on any menu, as bits.
uint32_t MovingKeyBit(int32_t key) {
  switch (key) {
    case SDLK_UP: return 1;
    case SDLK_DOWN: return 2;
    case SDLK_LEFT: return 4;
    case SDLK_RIGHT: return 8;
    case SDLK_RETURN: return 16;
    default: return 0;
  }
}
// The five bits above added up, 1 + 2 + 4 + 8 + 16, so it is reached only when each key went in at
// least once, in whatever order.
constexpr uint32_t kAllMovingKeys = 31;

// Screens where a key may rightly change nothing, and why.
struct Exception {
  const char* screen;
  int32_t key;  // SDLK_ESCAPE stands for both back keys
};
constexpr Exception kMayDoNothing[] = {
    {"Main Menu", SDLK_ESCAPE},               // the title: nothing to go back to
    {"Message Box", SDLK_ESCAPE},             // only its buttons answer it
    {"Settings Menu", SDLK_RETURN},           // a focused tab or slider has nothing to choose
    {"Save Load Menu", SDLK_RETURN},          // an empty slot cannot be loaded
    {"Zindle Save Load Menu", SDLK_RETURN},   // the same
    {"Credits Menu", SDLK_RETURN},            // the credits have nothing to choose: only back ends them
};

bool MayDoNothing(const std::string& screen, int32_t key) {
  if (key == SDLK_BACKSPACE) key = SDLK_ESCAPE;
  for (const Exception& e : kMayDoNothing) {
    if (e.key == key && screen == e.screen) return true;
  }
  return false;
}

}  // namespace

void ScreenWatch::Wait::Begin(uint32_t s, uint32_t nowMs, int32_t k, const ScreenState& state, uint64_t earlier) {
  open = true;
  step = s;
  atMs = lastKeyMs = nowMs;
  key = k;
  keys = 0;
  // A copy, since last_ moves on with each frame while the wait must compare with the screen as it
  // was before the key.
  on = state;
  earlierPicture = earlier;
}

// With frames 7, 8, 7, 8 before the key, on.picture is 8 and earlierPicture 7: another 7 or 8 is
// no change, a 9 is.
bool ScreenWatch::Wait::Changed(const ScreenState& now) const {
  return now.id != on.id || now.waiting != on.waiting ||
         (now.picture != on.picture && now.picture != earlierPicture);
}

bool ScreenWatch::MustAnswer(int32_t key, uint16_t mod) const {
  if (key == SDLK_RETURN && (mod & KMOD_ALT) != 0) return false;  // it changes the window, not the screen
  if (key != SDLK_RETURN && key != SDLK_ESCAPE && key != SDLK_BACKSPACE) return false;
  return !MayDoNothing(last_.name, key);
}

void ScreenWatch::OnKeyDown(uint32_t step, uint32_t nowMs, int32_t key, uint16_t mod) {
  // Leaves before the gap is touched, so a Shift just ahead of Return does not get the Return
  // dropped.
  if (IsModifierKey(key)) return;
  // As the program's countdown: expired when now >= its deadline (signed), or never started.
  if (keyTaken_ && static_cast<int32_t>(nowMs - keyGapEndMs_) < 0) return;
  keyTaken_ = true;
  // Only a key that was taken starts the gap: of keys at 0, 50 and 100 ms the second is dropped
  // and the third is taken.
  keyGapEndMs_ = nowMs + kKeyGapMs;
  if (!seen_ || !last_.menu || !last_.waiting) return;
  // A wait already open keeps its start, so pressing Return again does not put off the first one's
  // deadline.
  if (!owed_.open && MustAnswer(key, mod)) owed_.Begin(step, nowMs, key, last_, earlierPicture_);
  const uint32_t bit = (mod & KMOD_ALT) != 0 ? 0 : MovingKeyBit(key);
  if (bit == 0) return;
  if (!quiet_.open) quiet_.Begin(step, nowMs, key, last_, earlierPicture_);
  quiet_.keys |= bit;
  // Each moving key pushes the deadline back: with keys at 330 to 1650 ms and an answer time of
  // 1000, it falls at 2650, while atMs stays 330.
  quiet_.lastKeyMs = nowMs;
}

void ScreenWatch::OnFrame(uint32_t nowMs, uint32_t step, const ScreenState& state) {
  if (owed_.open) {
    if (owed_.Changed(state)) {
      owed_.open = false;
    } else if (nowMs - owed_.atMs >= limits_.answerMs) {
      owed_.open = false;
      Find(Finding::kNoAnswer, owed_.on.name, owed_.step, owed_.atMs,
           std::string(KeyName(owed_.key)) + " changed nothing on " + owed_.on.name + " for " +
               std::to_string(nowMs - owed_.atMs) + " ms");
    }
  }
  // Until all five keys are in, this wait has no deadline and stays open.
  if (quiet_.open) {
    if (quiet_.Changed(state)) {
      quiet_.open = false;
    } else if (quiet_.keys == kAllMovingKeys && nowMs - quiet_.lastKeyMs >= limits_.answerMs) {
      quiet_.open = false;
      Find(Finding::kStoppedAnswering, quiet_.on.name, quiet_.step, quiet_.atMs,
           "Up, Down, Left, Right and Return changed nothing on " + quiet_.on.name + " for " +
               std::to_string(nowMs - quiet_.atMs) + " ms");
    }
  }

  // Each frame that is not settling moves the start forward; a new id restarts the count, so two
  // fades of 2900 ms are not added up.
  if (!state.settling || state.id != settlingId_) {
    settlingId_ = state.id;
    settlingSinceMs_ = nowMs;
    settlingStep_ = step;
    settlingReported_ = false;
  } else if (!settlingReported_ && nowMs - settlingSinceMs_ >= limits_.transitionMs) {
    settlingReported_ = true;
    Find(Finding::kEndlessTransition, state.name, settlingStep_, settlingSinceMs_,
         state.name + (state.menu ? " took no input" : " went on loading") + " for " +
             std::to_string(nowMs - settlingSinceMs_) + " ms");
  }

  if (state.lookAtOdds.empty()) {
    oddsSeen_ = oddsReported_ = false;
  } else if (!oddsSeen_) {
    oddsSeen_ = true;
    oddsSinceMs_ = nowMs;
    oddsStep_ = step;
  } else if (!oddsReported_ && nowMs - oddsSinceMs_ >= limits_.answerMs) {
    oddsReported_ = true;
    Find(Finding::kLookAtOdds, state.name, oddsStep_, oddsSinceMs_,
         state.lookAtOdds + ", for " + std::to_string(nowMs - oddsSinceMs_) + " ms");
  }

  // Must come before last_ is overwritten. A first frame has no predecessor and stands in for it.
  earlierPicture_ = seen_ ? last_.picture : state.picture;
  last_ = state;
  seen_ = true;
}

void ScreenWatch::Reset() {
  // This also keeps the old last_ from being used before the next frame. A finding not yet taken
  // stays.
  seen_ = false;
  owed_.open = false;
  quiet_.open = false;
  settlingId_ = nullptr;
  settlingReported_ = false;
  oddsSeen_ = oddsReported_ = false;
}

void ScreenWatch::Find(Finding::Kind kind, const std::string& screen, uint32_t step, uint32_t atMs,
                       const std::string& what) {
  if (hasFinding_) return;  // the first one stands until it is taken
  hasFinding_ = true;
  finding_.kind = kind;
  finding_.screen = screen;
  finding_.step = step;
  finding_.atMs = atMs;
  finding_.what = what;
}

}  // namespace monkey
