/*
 * Searches a short fixed table of English texts without regard to case, and chooses between what
 * the tables' lookup gave and the carried text. TextOrBuiltIn recognises a missed lookup by
 * comparing pointers, not characters, so looked must be the very pointer passed as key for a miss
 * to be seen.
 */
#include "game/text/builtin_texts.h"

#include <strings.h>

namespace {

struct BuiltIn {
  const char* key;
  const char* text;
};

// The same words as the English table.
constexpr BuiltIn kTexts[] = {
    {"MENU_OK", "OK"},
    {"MENU_YES", "Yes"},
    {"MENU_NO", "No"},
    {"MENU_FAIL_MIN_REQ", "Zembrolia cannot run on this computer."},
    {"MENU_ERR_CODE", "Reason:"},
    {"MENU_APP_EXIT_NOW", "The program will now close."},
    {"MENU_AUDIO_INIT_FAIL", "The sound could not be started."},
    {"MENU_DATA_FAIL", "A game data file is missing or damaged."},
    {"MENU_FILE_MISSING", "the file is missing"},
    {"MENU_FILE_CUT_SHORT", "the file is cut short"},
    {"MENU_FILE_DAMAGED", "the file is damaged"},
    {"MENU_FILE_UNREADABLE", "the file could not be read"},
    {"MENU_SCREEN_UNREADABLE",
     "This screen cannot be opened now:\na game file could not be read ({0}).\nClose other programs and try again."},
    {"MENU_TOO_MANY_FILES_OPEN", "Too many files are open: a game file could not be opened."},
};

}  // namespace

const char* GetBuiltInText(const char* key) {
  if (key == nullptr) return nullptr;
  for (const BuiltIn& entry : kTexts) {
    if (strcasecmp(entry.key, key) == 0) return entry.text;
  }
  return nullptr;
}

const char* TextOrBuiltIn(const char* key, const char* looked) {
  if (looked != nullptr && looked != key && looked[0] != 0) return looked;
  const char* builtIn = GetBuiltInText(key);
  if (builtIn != nullptr) return builtIn;
  // Without a carried text, an empty text from the lookup stays empty; the key stands in only when
  // looked is null.
  return looked != nullptr ? looked : key;
}
