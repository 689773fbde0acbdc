/*
 * Chooses and trims the locale in functions that take plain strings, leaving the environment
 * lookup to GetUserLanguage alone.
 */
#include "platform/user_language.h"

#include <cstdlib>
#include <cstring>

namespace platform {

std::string LocaleLanguagePart(const char* locale) {
  if (locale == nullptr) return std::string();
  // Without any of these characters strcspn returns the full length, keeping "C" whole.
  return std::string(locale, std::strcspn(locale, "_.@"));
}

std::string PickUserLanguage(const char* lcAll, const char* lcMessages, const char* lang) {
  for (const char* value : {lcAll, lcMessages, lang}) {
    // The first non-empty value ends the search even if trimming leaves nothing of it.
    if (value != nullptr && value[0] != 0) return LocaleLanguagePart(value);
  }
  return std::string();
}

std::string GetUserLanguage() {
  return PickUserLanguage(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

}  // namespace platform
