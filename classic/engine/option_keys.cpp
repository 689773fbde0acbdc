/*
 * Decides what one pressed key does. handleOptionKeys first offers it to handleSliderOrBox, whose
 * keys are fixed, then compares it with key codes that variables hold, and stores what is left in
 * the key history and as pending input. The sliders and several boxes run inside the call: a
 * slider loops on waitTicks, keeps its value in a local and stores it after closing the box. The
 * history feeds toggleDebug, so the order in which keys are taken decides what it contains.
 */
#include "classic/engine/option_keys.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "classic/engine/cutscenes.h"
#include "classic/engine/input_ops.h"
#include "classic/engine/input_polling.h"
#include "classic/engine/message_box.h"
#include "classic/engine/options_screen.h"
#include "classic/engine/script_state.h"
#include "classic/engine/talk_ops.h"
#include "classic/engine/text_expansion.h"
#include "classic/engine/variables.h"
#include "classic/engine/vrask_state.h"
#include "classic/graphics/virtual_screens.h"
#include "classic/sound/sound_ops.h"

namespace vrask {

// Sections: sliders, diagnostic boxes, the key history, handleOptionKeys.

namespace {

constexpr int kKeyCtrlC = 3;
constexpr int kKeyCtrlD = 4;
constexpr int kKeyCtrlJ = 10;
constexpr int kKeyCtrlK = 11;
constexpr int kKeyCtrlN = 14;
constexpr int kKeyCtrlT = 20;
constexpr int kKeyF1 = 315;
constexpr int kSliderWait = 60;
constexpr int kVolumeStep = 16;
constexpr uint8_t kSliderGlyph = 11;
constexpr uint8_t kKnobGlyph = 12;
constexpr int kHistoryOffset = 99;

constexpr int kDelayPerCharVariable = 37;
constexpr int kOptionsKeyVariable = 50;
constexpr int kRestartKeyVariable = 42;
constexpr int kPauseKeyVariable = 43;
constexpr int kEscapeKeyVariable = 24;
constexpr int kSkipLineKeyVariable = 57;
constexpr int kVoiceModeVariable = 60;
constexpr int kDebugCodeVariable = 111;
constexpr int kOverrideRoomA = 41;
constexpr int kOverrideRoomB = 34;
constexpr int kKeepShakeBit = kBitVariableFlag | 42;

struct Slider {
  int downKey, upKey, downKey2, upKey2;
  // An alternate key of 0 means there is none; without the test a key value of 0 would match it.
  bool isDown(int key) const { return key == downKey || (downKey2 != 0 && key == downKey2); }
  bool isUp(int key) const { return key == upKey || (upKey2 != 0 && key == upKey2); }
};

// "<name> Volume    Low  xxxxxxxxx  High": the x's are the bar, one of them the knob.
void showVolume(const char* name, int volume) {
  char text[64];
  std::snprintf(text, sizeof(text), "%s Volume    Low  xxxxxxxxx  High", name);
  char* bar = std::strstr(text, "xxxxxxxxx");
  // Volumes 0 to 127 divided by 15 give cells 0 to 8, so the knob stays within the nine x's; 127
  // lands in cell 8.
  for (int i = 0; i < 9; ++i) bar[i] = static_cast<char>(i == volume / 15 ? kKnobGlyph : kSliderGlyph);
  showMessageBox(text, kBoxMessage, 0);
}

void showTextSpeed(int delay) {
  char text[] = "Text Speed   Slow  xxxxxxxxxx  Fast";
  char* bar = std::strstr(text, "xxxxxxxxxx");
  // A short delay is fast text, so the knob runs backwards: delay 0 marks the last cell, delay 9
  // the first.
  for (int i = 0; i < 10; ++i) bar[i] = static_cast<char>(i == 9 - delay ? kKnobGlyph : kSliderGlyph);
  showMessageBox(text, kBoxMessage, 0);
}

// The box stays while the slider's own keys come within a second of each other.
void volumeSlider(int group, const char* name, const Slider& keys, int firstKey) {
  // The key that opens the slider already counts as a step. Clamping can make steps uneven: 120
  // goes up to 127, and the next step down gives 111.
  int volume = std::clamp(getSoundVolume(group) + (keys.isUp(firstKey) ? kVolumeStep : -kVolumeStep), 0, 127);
  for (;;) {
    showVolume(name, volume);
    const int key = waitTicks(kSliderWait);
    if (keys.isDown(key)) {
      volume = std::max(0, volume - kVolumeStep);
    } else if (keys.isUp(key)) {
      volume = std::min(127, volume + kVolumeStep);
    } else {
      // No key in time or a foreign key ends the slider; the foreign key is not handed on from
      // here.
      break;
    }
  }
  closeMessageBox();
  setSoundVolume(group, volume);
}

void textSpeedSlider(const Slider& keys, int firstKey) {
  // The faster keys lower the reading delay.
  int delay = std::clamp(readVariable(kDelayPerCharVariable) + (keys.isUp(firstKey) ? -1 : 1), 0, 9);
  for (;;) {
    showTextSpeed(delay);
    const int key = waitTicks(kSliderWait);
    if (keys.isUp(key)) {
      delay = std::max(0, delay - 1);
    } else if (keys.isDown(key)) {
      delay = std::min(9, delay + 1);
    } else {
      break;
    }
  }
  closeMessageBox();
  writeVariable(kDelayPerCharVariable, delay);
}

void cycleVoiceMode() {
  int mode = (readVariable(kVoiceModeVariable) + 1) % 3;
  // Without voice the mode is forced to 2, text only, whatever the cycle gave.
  if (!soundVoiceAvailable()) mode = 2;
  writeVariable(kVoiceModeVariable, mode);
  static const char* const kNames[3] = {"Voice Only", "Voice and Text", "Text Display Only"};
  showMessageBox(kNames[mode], kBoxMessage, 120);
}

// --- the key history ---

void remember(int key) {
  uint8_t* history = vraskState().dialogs.keyHistory;
  // The oldest key drops out at the front and the newest goes last. The offset wraps in a byte:
  // 'a' is 97, so 97 - 99 is stored as 254.
  std::memmove(history, history + 1, kKeyHistoryLength - 1);
  history[kKeyHistoryLength - 1] = static_cast<uint8_t>(key - kHistoryOffset);
}

// The history ends with the text of the string array of variable 111, which
// holds its keys the way the history does (key code - 99).
bool historyEndsWithCode() {
  uint32_t size = 0;
  const uint8_t* code = stringArrayText(kDebugCodeVariable, &size);
  if (!code) return false;
  const uint32_t length = engineTextLength(code, size);
  // An empty code would match any history, and one longer than the history would make the
  // comparison start before the buffer.
  if (length == 0 || length > kKeyHistoryLength) return false;
  const uint8_t* history = vraskState().dialogs.keyHistory;
  return std::memcmp(history + kKeyHistoryLength - length, code, length) == 0;
}

void toggleDebug() {
  // Switching off needs no code, switching on does. Ctrl+D itself is taken before remember() runs,
  // so a code typed just before it is still the end of the history.
  uint8_t& debug = scriptState().debugByte;
  if (debug != 0) {
    debug = 0;
  } else if (historyEndsWithCode()) {
    debug = 2;
  }
}

// The escape key: the innermost cutscene's override resumes its slot.
void takeOverride() {
  const ScriptState& s = scriptState();
  if (s.cutscenes[s.cutsceneIndex].overrideOffset == 0) return;
  resumeOverride();
  // Read after the resume, so the test uses the room as the resume leaves it.
  const int room = vraskState().currentRoom;
  if (!((room == kOverrideRoomA || room == kOverrideRoomB) && readVariable(kKeepShakeBit) != 0)) setShake(0);
}

// The option keys of the table that also work outside a room; true when taken.
bool handleSliderOrBox(int key) {
  static const Slider kVoice{';', '\'', 0, 0};
  static const Slider kMusic{'[', ']', 0, 0};
  static const Slider kEffects{'{', '}', 0, 0};
  static const Slider kSpeed{'-', '+', '_', '='};
  char text[32];
  switch (key) {
    case kKeyCtrlC: askQuit(); return true;
    case kKeyCtrlJ: showMessageBox("Recalibrating Joystick", kBoxMessage, 90); return true;
    case kKeyCtrlK:
      std::snprintf(text, sizeof(text), "Heap %dK", vraskState().heap.sizeKb);
      showMessageBox(text, kBoxMessage, 120);
      return true;
    case kKeyCtrlN:
      showMessageBox("Mouse Mode", kBoxMessage, 90);
      inputState().inputMode = 3;
      writeVariable(67, 3);
      return true;
    case kKeyCtrlT: cycleVoiceMode(); return true;
    default: break;
  }
  // The control keys above work with the options screen open; the debug and slider keys below are
  // refused then and go on through handleOptionKeys.
  if (optionsScreenOpen()) return false;
  if (key == kKeyCtrlD) {
    toggleDebug();
    return true;
  }
  if (kVoice.isDown(key) || kVoice.isUp(key)) {
    volumeSlider(2, "Voice", kVoice, key);
  } else if (kMusic.isDown(key) || kMusic.isUp(key)) {
    volumeSlider(3, "Music", kMusic, key);
  } else if (kEffects.isDown(key) || kEffects.isUp(key)) {
    volumeSlider(1, "SFX", kEffects, key);
  } else if (kSpeed.isDown(key) || kSpeed.isUp(key)) {
    textSpeedSlider(kSpeed, key);
  } else {
    return false;
  }
  return true;
}

}  // namespace

void handleOptionKeys(int key) {
  if (key == 0) return;
  if (handleSliderOrBox(key)) return;
  const int optionsKey = readVariable(kOptionsKeyVariable);
  // F1 stands in for the options key, but not when the variable is 0. In room 0 either key is
  // swallowed without opening the screen.
  if (key == optionsKey || (key == kKeyF1 && optionsKey != 0)) {
    if (vraskState().currentRoom != 0) {
      pauseSound();
      runOptionsScreen();
    }
    return;
  }
  if (key == readVariable(kRestartKeyVariable)) {
    askRestart(true);
    return;
  }
  if (key == readVariable(kPauseKeyVariable)) {
    showPause();
    return;
  }
  // There is no return here: after the override the key still goes through the skip-line test and,
  // if not taken there, is remembered and left pending for the scripts.
  if (key == readVariable(kEscapeKeyVariable)) takeOverride();
  if (key == readVariable(kSkipLineKeyVariable)) {
    scriptState().talkTimer = 0;
    stopTalkVoice();
    return;
  }
  // Keys taken above have returned by now, so they neither enter the history nor become pending
  // input.
  remember(key);
  setPendingInput(key);
}

}  // namespace vrask
