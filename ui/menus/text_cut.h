#pragma once
// The one rule by which a menu row's text is cut to its room: whole when it
// fits, else the longest start of it that fits with "..." after it, blanks
// before the dots dropped. The start always ends on a whole UTF-8 character.

#include <cstddef>
#include <functional>
#include <string>

namespace UI {

// `fits` says whether a text has room (by drawn width, or by a count of characters).
std::string CutWithDots(const std::string& whole, const std::function<bool(const std::string&)>& fits);

// The UTF-8 characters of a text (continuation bytes not counted).
size_t CharacterCount(const std::string& text);

}  // namespace UI
