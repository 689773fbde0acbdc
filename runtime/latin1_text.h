#pragma once
// UTF-8 to Latin-1, for texts that the bitmap fonts draw one byte per
// character: U+2122 becomes 153, U+2019 an apostrophe, other code points above
// 255 a space; a stray continuation byte keeps its low seven bits. A sequence
// cut short by the end of the text ends the output. A null text gives the
// empty string; the output holds at most a String's largest capacity.

namespace qon {

class String;

void Utf8ToLatin1(const char* text, String& out);

}  // namespace qon
