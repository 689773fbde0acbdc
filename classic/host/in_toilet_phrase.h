#pragma once
// Names such as "key in toilet" are translated in two parts: the object's own
// name and the phrase " in toilet", each looked up on its own and joined.

#include <cstdint>

namespace vrask {

// Writes the translated name into out (size bytes, always terminated) and
// returns true when text holds " in toilet"; false, with out untouched,
// otherwise (the caller takes the text as it is).
bool localizeInToiletPhrase(char* out, uint32_t size, const char* text);

}  // namespace vrask
