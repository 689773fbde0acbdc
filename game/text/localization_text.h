#pragma once
// Text helpers that go with the localization tables: the hash that finds a
// spoken line by its classic text, the unescaping of stored texts, and the
// conversions between the classic game's 8-bit text and UTF-8.

#include <cstdint>

namespace qon {
class String;
}

// h = 0, m = 7901; for each digit or letter c (letters upper-cased): m += 1,
// h ^= c * m in 32 bits. Everything else is skipped without advancing m, so
// "ab", "AB" and "a-b!" hash alike; a text without digits or letters gives 0.
int32_t HashTextKey(const char* text);

// Copies source to destination (which may be source itself): "\n" (backslash,
// letter n) becomes a newline, a backslash before any other character is
// dropped, a trailing backslash stays, '`' becomes '"'. Never longer than the
// source.
void UnescapeText(char* destination, const char* source);

// The classic game's text (Windows-1252 in 0x80-0x9F, Latin-1 above, 0xFF the
// service mark) as UTF-8. out gets room for twice the input; a character that
// does not fit is dropped. A null text gives the empty string.
void ClassicTextToUtf8(const char* text, qon::String& out);

// UTF-8 to Latin-1: U+2122 becomes 153, U+2019 an apostrophe, other code points
// above 255 a space, and so does an overlong or otherwise ill-formed sequence;
// a byte that starts no sequence stays itself. The runtime's qon::Utf8ToLatin1,
// the fonts' own decoder, which the layers below the shell use too.
void Utf8ToLatin1(const char* text, qon::String& out);

// Upper-cases the first character when it is 'a' to 'z'.
void CapitalizeFirstLetter(qon::String& text);

// The language index (0 English, 1 French, 2 Italian, 3 German, 4 Spanish) for
// a language code from the environment ("de" 3, "es" 4, "fr" 1, "it" 2, else 0).
int32_t LanguageFromLocaleCode(const char* code);
// LanguageFromLocaleCode of the user's language (LC_ALL, LC_MESSAGES, LANG).
int32_t GetDefaultLanguage();
