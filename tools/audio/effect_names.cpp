/*
 * Builds the fixed list of effect names in which a name's position is its index in the effects
 * bank. The numbered effects are worked out once, sorted as text, and then used twice under
 * different prefixes, with a run of literal names after each use. Since position carries the
 * meaning, inserting, removing or reordering one name shifts the index of the names after it.
 */
#include "tools/audio/effect_names.h"

#include <algorithm>

namespace audiotools {

namespace {

// Classic effect numbers 0-142 without the 33 that the voice bank carries per language.
std::vector<std::string> classicEffectNumbers() {
  // The ranges hold 5 + 3 + 15 + 4 + 6 = 33 numbers, which leaves 110 of the 143. The index ranges
  // noted in StandardEffectNames rest on that count.
  auto inVoiceBank = [](int n) {
    return (n >= 94 && n <= 98) || (n >= 107 && n <= 109) || (n >= 113 && n <= 127) || (n >= 129 && n <= 132) ||
           (n >= 134 && n <= 139);
  };
  std::vector<std::string> numbers;
  for (int n = 0; n <= 142; ++n) {
    if (!inVoiceBank(n)) numbers.push_back(std::to_string(n));
  }
  // Text order puts "10" and "100" before "2", so number 2 lands at position 27: entry 27 under
  // the first prefix and entry 122 + 27 = 149 under the second.
  std::sort(numbers.begin(), numbers.end());  // the bank orders names as text
  return numbers;
}

}  // namespace

std::vector<std::string> StandardEffectNames() {
  std::vector<std::string> names;
  const std::vector<std::string> numbers = classicEffectNumbers();
  for (const std::string& n : numbers) names.push_back("classic_sfx_" + n);  // 0-109
  for (const char* n : {"classic_sfx_hamhit", "classic_sfx_ticker", "classic_sfx_tocker", "Fallowmere_SplashScreen",
                        "Drop_Coffee", "Drop_MagnifyingGlass", "hq_sfx_hamhit", "hq_sfx_ticker", "hq_sfx_tocker",
                        "Kennels_ForceField", "Zindle_Pause_Hum", "MENU_TV_CHANNELSWITCH"}) {
    names.push_back(n);  // 110-121
  }
  for (const std::string& n : numbers) names.push_back("sfx_" + n);  // 122-231
  for (const char* n : {"UI_ActionWheelCancel_01", "UI_ActionWheelMove_01", "UI_ActionWheelSelect_01", "UI_Back",
                        "UI_Change", "UI_Fail_01", "UI_Highlight_Achievements", "UI_Highlight_Computer",
                        "UI_Highlight_Default", "UI_Highlight_Door_A", "UI_Highlight_Door_B", "UI_Highlight_Door_C",
                        "UI_Highlight_Door_D", "UI_Highlight_Door_E", "UI_Highlight_LoadGameText",
                        "UI_Highlight_LoadGame_Select", "UI_Highlight_OptionsText", "UI_Highlight_Poster_A",
                        "UI_Highlight_Poster_B", "UI_Highlight_Poster_C", "UI_Highlight_Poster_D",
                        "UI_Highlight_Poster_E", "UI_InventoryClose_01", "UI_InventoryMove_01", "UI_InventoryOpen_01",
                        "UI_InventorySelect_01", "UI_Inventory_Close", "UI_Inventory_Open", "UI_MenuWheel_Close",
                        "UI_MenuWheel_Open", "UI_Select", "UI_Select_Achievements", "UI_Select_Default",
                        "UI_Select_Options", "UI_UseObjectWithObject_01", "UI_VolumeMusic", "UI_VolumeSFX",
                        "UI_VolumeSpeech"}) {
    names.push_back(n);  // 232-269
  }
  return names;
}

}  // namespace audiotools
