#include "app/monkey/input_stream.h"

#include <SDL2/SDL_keycode.h>

#include <cstdlib>

namespace monkey {
namespace {

// Clicks of a burst: left, right and middle in the ratio 6:2:1.
constexpr uint8_t kLeft = 1, kMiddle = 2, kRight = 3;

}  // namespace

// --- The mix ---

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
                                           : nullptr;
    if (slot == nullptr) {
      *error = "no such step kind: \"" + name + "\" (clicks, moves, keys, shift, altreturn)";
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

InputStream::InputStream(uint64_t seed, const InputMix& mix, int32_t width, int32_t height)
    : state_(seed), mix_(mix), width_(width), height_(height), pointerX_(width / 2), pointerY_(height / 2) {}

uint64_t InputStream::NextRandom() {
  state_ += 0x9E3779B97F4A7C15ull;
  uint64_t z = state_;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// The slight bias of a plain remainder does not matter for a stream of play.
uint32_t InputStream::Below(uint32_t bound) { return bound == 0 ? 0 : static_cast<uint32_t>(NextRandom() % bound); }

uint32_t InputStream::Between(uint32_t low, uint32_t high) { return low + Below(high - low + 1); }

void InputStream::Add(std::vector<InputRecord>* out, InputRecord record, uint32_t atMs) {
  record.atMs = atMs;
  record.step = step_;
  out->push_back(record);
}

void InputStream::NextStep(std::vector<InputRecord>* out) {
  uint32_t pick = Below(mix_.Total());
  if (pick < mix_.clicks) {
    Clicks(out);
  } else if ((pick -= mix_.clicks) < mix_.moves) {
    Move(out);
  } else if ((pick -= mix_.moves) < mix_.keys) {
    const std::vector<int32_t>& keys = Keys();
    Key(out, keys[Below(static_cast<uint32_t>(keys.size()))], shiftHeld_ ? KMOD_LSHIFT : KMOD_NONE);
  } else if ((pick -= mix_.keys) < mix_.shift) {
    Shift(out);
  } else {
    AltReturn(out);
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

// Alt down, Return pressed with it, Alt up.
void InputStream::AltReturn(std::vector<InputRecord>* out) {
  const uint16_t shift = shiftHeld_ ? KMOD_LSHIFT : KMOD_NONE;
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
