/*
 * Cuts each argument into blank-separated tokens and sets a flag for each token that matches a
 * switch. Flags are only changed on a match, so the struct's defaults stand otherwise.
 */
#include "game/shell/program_switches.h"

#include <cstring>

namespace {

ProgramSwitches g_switches;

void ApplyToken(const char* token, size_t length, ProgramSwitches* switches) {
  // A token points into the argument and has no terminator of its own, hence the length check
  // first.
  auto is = [&](const char* name) { return std::strlen(name) == length && std::memcmp(token, name, length) == 0; };
  if (is("--UIModeRecording")) switches->uiModeRecording = 1;
  if (is("--UIModeAccessibility")) switches->uiModeAccessibility = 1;
  if (is("--DisableFMODDSP")) switches->fmodDspEnabled = 0;
}

}  // namespace

ProgramSwitches& GetProgramSwitches() { return g_switches; }

void ReadProgramSwitches(int argc, const char* const* argv, ProgramSwitches* switches) {
  for (int i = 1; i < argc; ++i) {
    const char* text = argv[i];
    if (text == nullptr) continue;
    while (*text != 0) {
      while (*text == ' ') ++text;
      const char* end = text;
      while (*end != 0 && *end != ' ') ++end;
      // Trailing blanks leave an empty token, which is skipped.
      if (end != text) ApplyToken(text, static_cast<size_t>(end - text), switches);
      text = end;
    }
  }
}
