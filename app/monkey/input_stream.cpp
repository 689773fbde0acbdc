#include "app/monkey/input_stream.h"

#include <SDL2/SDL_keycode.h>

#include <cstdlib>

namespace monkey {
namespace {

// Clicks of a burst: left, right and middle in the ratio 6:2:1.
constexpr uint8_t kLeft = 1, kMiddle = 2, kRight = 3;

}  // namespace

// --- The mix ---

InputMix InputMix::Rooms() {
  InputMix mix;
  mix.clicks = 3;
  mix.moves = 6;
  mix.keys = 8;
  mix.shift = 2;
  mix.altReturn = 1;
  mix.things = 12;
  mix.verbs = 45;
  mix.wheel = 13;
  mix.look = 10;
  return mix;
}

std::string InputMix::ToString() const {
  return "clicks=" + std::to_string(clicks) + ",moves=" + std::to_string(moves) + ",keys=" + std::to_string(keys) +
         ",shift=" + std::to_string(shift) + ",altreturn=" + std::to_string(altReturn) +
         ",things=" + std::to_string(things) + ",verbs=" + std::to_string(verbs) + ",wheel=" + std::to_string(wheel) +
         ",look=" + std::to_string(look);
}

bool ParseInputMix(const std::string& text, InputMix* mix, std::string* error) {
  InputMix parsed = *mix;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(',', at);
    if (end == std::string::npos) end = text.size();
    const std::string item = text.substr(at, end - at);
    at = end + 1;
    const size_t equals = item.find('=');
    if (equals == std::string::npos) {
      *error = "a mix item needs name=weight: \"" + item + "\"";
      return false;
    }
    const std::string name = item.substr(0, equals), value = item.substr(equals + 1);
    char* stop = nullptr;
    const unsigned long weight = std::strtoul(value.c_str(), &stop, 10);
    if (value.empty() || *stop != 0 || weight > 1000000) {
      *error = "not a weight: \"" + value + "\"";
      return false;
    }
    uint32_t* slot = name == "clicks" ? &parsed.clicks
                     : name == "moves" ? &parsed.moves
                     : name == "keys" ? &parsed.keys
                     : name == "shift" ? &parsed.shift
                     : name == "altreturn" ? &parsed.altReturn
                     : name == "things" ? &parsed.things
                     : name == "verbs" ? &parsed.verbs
                     : name == "wheel" ? &parsed.wheel
                     : name == "look" ? &parsed.look
                                           : nullptr;
    if (slot == nullptr) {
      *error = "no such step kind: \"" + name +
               "\" (clicks, moves, keys, shift, altreturn, things, verbs, wheel, look)";
      return false;
    }
    *slot = static_cast<uint32_t>(weight);
  }
  if (parsed.Total() == 0) {
    *error = "every weight of the mix is 0";
    return false;
  }
  *mix = parsed;
  return true;
}

// --- The stream ---

const std::vector<int32_t>& InputStream::Keys() {
  static const std::vector<int32_t> keys = {
      SDLK_LEFT, SDLK_RIGHT, SDLK_UP, SDLK_DOWN, SDLK_RETURN, SDLK_ESCAPE, SDLK_F1, SDLK_SPACE, 'p', 'g',
      'l',       't',        'u',     'i',       'a',         's',         'x',     SDLK_BACKSPACE, SDLK_TAB};
  return keys;
}

const std::vector<int32_t>& InputStream::VerbKeys() {
  static const std::vector<int32_t> keys = {'p', 'g', 'l', 't', 'u'};
  return keys;
}

InputStream::InputStream(uint64_t seed, const InputMix& mix, int32_t width, int32_t height)
    : random_(seed), mix_(mix), width_(width), height_(height), pointerX_(width / 2), pointerY_(height / 2) {}

// The slight bias of a plain remainder does not matter for a stream of play.
uint32_t InputStream::Below(uint32_t bound) { return bound == 0 ? 0 : static_cast<uint32_t>(random_.Next() % bound); }

uint32_t InputStream::Between(uint32_t low, uint32_t high) { return low + Below(high - low + 1); }

void InputStream::Add(std::vector<InputRecord>* out, InputRecord record, uint32_t atMs) {
  record.atMs = atMs;
  record.step = step_;
  out->push_back(record);
}

uint16_t InputStream::ShiftMod() const { return shiftHeld_ ? KMOD_LSHIFT : KMOD_NONE; }

void InputStream::NextStep(std::vector<InputRecord>* out, AimPoints* aim) {
  if (sentenceWaits_) {
    if (aim != nullptr && waitedMs_ < kLongestWaitMs && aim->EgoWalks()) {
      timeMs_ += kWaitStepMs;
      waitedMs_ += kWaitStepMs;
      return;
    }
    sentenceWaits_ = false;
  }
  if (wheelPickNext_) {
    wheelPickNext_ = false;
    WheelPick(out, aim);
    timeMs_ += Between(30, 500);
    ++step_;
    return;
  }
  uint32_t pick = Below(mix_.Total());
  if (pick < mix_.clicks) {
    Clicks(out);
  } else if ((pick -= mix_.clicks) < mix_.moves) {
    Move(out);
  } else if ((pick -= mix_.moves) < mix_.keys) {
    const std::vector<int32_t>& keys = Keys();
    Key(out, keys[Below(static_cast<uint32_t>(keys.size()))], ShiftMod());
  } else if ((pick -= mix_.keys) < mix_.shift) {
    Shift(out);
  } else if ((pick -= mix_.shift) < mix_.altReturn) {
    AltReturn(out);
  } else if ((pick -= mix_.altReturn) < mix_.things) {
    Thing(out, aim);
  } else if ((pick -= mix_.things) < mix_.verbs) {
    Verb(out, aim);
  } else if ((pick -= mix_.verbs) < mix_.wheel) {
    Wheel(out, aim);
  } else {
    Key(out, SDLK_F1, ShiftMod());
  }
  timeMs_ += Between(30, 500);
  ++step_;
}

// The pointer goes there first, then 2-5 clicks, each held 20-120 ms, 30-150 ms apart.
void InputStream::Clicks(std::vector<InputRecord>* out) {
  InputRecord move;
  move.kind = InputRecord::kMove;
  move.x = pointerX_ = static_cast<int32_t>(Below(static_cast<uint32_t>(width_)));
  move.y = pointerY_ = static_cast<int32_t>(Below(static_cast<uint32_t>(height_)));
  Add(out, move, timeMs_);
  const uint32_t count = Between(2, 5);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t which = Below(9);
    InputRecord click = move;
    click.button = which < 6 ? kLeft : which < 8 ? kRight : kMiddle;
    timeMs_ += Between(10, 40);
    click.kind = InputRecord::kButtonDown;
    Add(out, click, timeMs_);
    timeMs_ += Between(20, 120);
    click.kind = InputRecord::kButtonUp;
    Add(out, click, timeMs_);
    if (i + 1 < count) timeMs_ += Between(30, 150);
  }
}

// To a point of the window in 1-6 motions, 8-20 ms apart.
void InputStream::Move(std::vector<InputRecord>* out) {
  const int32_t toX = static_cast<int32_t>(Below(static_cast<uint32_t>(width_)));
  const int32_t toY = static_cast<int32_t>(Below(static_cast<uint32_t>(height_)));
  const int32_t fromX = pointerX_, fromY = pointerY_;
  const int32_t motions = static_cast<int32_t>(Between(1, 6));
  for (int32_t i = 1; i <= motions; ++i) {
    InputRecord move;
    move.kind = InputRecord::kMove;
    move.x = fromX + (toX - fromX) * i / motions;
    move.y = fromY + (toY - fromY) * i / motions;
    if (i > 1) timeMs_ += Between(8, 20);
    Add(out, move, timeMs_);
  }
  pointerX_ = toX;
  pointerY_ = toY;
}

// Down, and up 30-120 ms later.
void InputStream::Key(std::vector<InputRecord>* out, int32_t key, uint16_t mod) {
  InputRecord press;
  press.kind = InputRecord::kKeyDown;
  press.key = key;
  press.mod = mod;
  Add(out, press, timeMs_);
  timeMs_ += Between(30, 120);
  press.kind = InputRecord::kKeyUp;
  Add(out, press, timeMs_);
}

// Shift goes down and stays down over the steps that follow, or comes up.
void InputStream::Shift(std::vector<InputRecord>* out) {
  InputRecord shift;
  shift.key = SDLK_LSHIFT;
  if (!shiftHeld_) {
    shift.kind = InputRecord::kKeyDown;
    shift.mod = KMOD_LSHIFT;
  } else {
    shift.kind = InputRecord::kKeyUp;
    shift.mod = KMOD_NONE;
  }
  shiftHeld_ = !shiftHeld_;
  Add(out, shift, timeMs_);
}

// --- Steps aimed at the room ---

void InputStream::ClickAt(std::vector<InputRecord>* out, AimPoint at, uint8_t button, uint32_t restLow,
                          uint32_t restHigh) {
  InputRecord click;
  click.kind = InputRecord::kMove;
  click.x = pointerX_ = at.x;
  click.y = pointerY_ = at.y;
  Add(out, click, timeMs_);
  timeMs_ += Between(restLow, restHigh);
  click.button = button;
  click.kind = InputRecord::kButtonDown;
  Add(out, click, timeMs_);
  timeMs_ += Between(20, 120);
  click.kind = InputRecord::kButtonUp;
  Add(out, click, timeMs_);
}

bool InputStream::PickPoint(const std::vector<AimPoint>& points, AimPoint* out) {
  if (points.empty()) return false;
  *out = points[Below(static_cast<uint32_t>(points.size()))];
  return true;
}

bool InputStream::RoomThing(std::vector<InputRecord>* out, AimPoints* aim, AimPoint* at) {
  points_.clear();
  if (aim != nullptr) aim->Things(&points_);
  if (PickPoint(points_, at)) {
    aim->Aimed(*at);
    return true;
  }
  points_.clear();
  if (aim != nullptr) aim->MenuButtons(&points_);
  AimPoint button;
  if (PickPoint(points_, &button)) {
    ClickAt(out, button, kLeft, 10, 300);
  } else if (aim != nullptr && aim->OtherGamePlays()) {
    Key(out, SDLK_ESCAPE, ShiftMod());
  } else {
    Move(out);
  }
  return false;
}

// A left click on one of the room's things, the pointer resting on it 10-400 ms first.
void InputStream::Thing(std::vector<InputRecord>* out, AimPoints* aim) {
  AimPoint at;
  if (RoomThing(out, aim, &at)) ClickAt(out, at, kLeft, 10, 400);
}

// One of the verb keys (half the time the last one again, as a player goes
// back and forth), then 100-600 ms later a left click on a thing; the
// sentence is waited for (its walk starts within 300 ms).
void InputStream::Verb(std::vector<InputRecord>* out, AimPoints* aim) {
  const std::vector<int32_t>& keys = VerbKeys();
  if (lastVerb_ == 0 || Below(2) == 0) lastVerb_ = keys[Below(static_cast<uint32_t>(keys.size()))];
  Key(out, lastVerb_, ShiftMod());
  timeMs_ += Between(100, 600);
  AimPoint at;
  if (!RoomThing(out, aim, &at)) return;
  ClickAt(out, at, kLeft, 10, 300);
  WaitForSentence();
}

// A right click on a thing, the pointer resting on it 100-400 ms first (a
// press that comes with the pointer's move walks); the next step comes
// 200-600 ms later and picks one of the verbs the wheel offers.
void InputStream::Wheel(std::vector<InputRecord>* out, AimPoints* aim) {
  AimPoint at;
  if (!RoomThing(out, aim, &at)) return;
  ClickAt(out, at, kRight, 100, 400);
  timeMs_ += Between(200, 600);
  wheelPickNext_ = true;
}

// A left click on one of the open wheel's verbs (with the wheel closed, on a
// thing); the sentence is waited for.
void InputStream::WheelPick(std::vector<InputRecord>* out, AimPoints* aim) {
  points_.clear();
  if (aim != nullptr) aim->WheelVerbs(&points_);
  AimPoint at;
  if (!PickPoint(points_, &at) && !RoomThing(out, aim, &at)) return;
  ClickAt(out, at, kLeft, 30, 200);
  WaitForSentence();
}

void InputStream::WaitForSentence() {
  timeMs_ += 300;
  sentenceWaits_ = true;
  waitedMs_ = 0;
}

// --- Other steps ---

// Alt down, Return pressed with it, Alt up.
void InputStream::AltReturn(std::vector<InputRecord>* out) {
  const uint16_t shift = ShiftMod();
  InputRecord alt;
  alt.kind = InputRecord::kKeyDown;
  alt.key = SDLK_LALT;
  alt.mod = static_cast<uint16_t>(KMOD_LALT | shift);
  Add(out, alt, timeMs_);
  timeMs_ += Between(20, 60);
  Key(out, SDLK_RETURN, static_cast<uint16_t>(KMOD_LALT | shift));
  timeMs_ += Between(20, 60);
  alt.kind = InputRecord::kKeyUp;
  alt.mod = shift;
  Add(out, alt, timeMs_);
}

}  // namespace monkey
