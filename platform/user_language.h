#pragma once
// The user's interface language as the environment gives it: the first
// non-empty of LC_ALL, LC_MESSAGES and LANG, cut before the first '_', '.' or
// '@' ("de_CH.UTF-8" gives "de", "C" gives "C").

#include <string>

namespace platform {

// The language part of a locale name; empty for null or empty text.
std::string LocaleLanguagePart(const char* locale);

// The language part of the first non-empty of the three locale variables (null
// = unset); empty when all three are unset or empty.
std::string PickUserLanguage(const char* lcAll, const char* lcMessages, const char* lang);

// PickUserLanguage from the process environment.
std::string GetUserLanguage();

}  // namespace platform
