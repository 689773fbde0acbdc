#pragma once
// The per-user folder where settings and saves live:
// ${XDG_DATA_HOME:-$HOME/.local/share}/Fallowmere/Zembrolia, created with mode
// 0700 when missing. The text is used exactly as the system gives it: it keeps
// its leading '/' and its case. A root that already ends with
// "/Fallowmere/Zembrolia" is the folder itself.

#include <cstddef>

namespace platform {

// Writes the folder (without a trailing '/') into buffer and returns true.
// Returns false and leaves buffer empty when there is no usable home, when the
// folder cannot be created, or when the text needs `capacity` bytes or more.
// dataHome and home stand for $XDG_DATA_HOME and $HOME (null = unset); a
// relative dataHome is ignored, as the XDG convention asks.
bool BuildUserFolder(const char* dataHome, const char* home, char* buffer, size_t capacity);

// BuildUserFolder from the process environment.
bool GetUserFolder(char* buffer, size_t capacity);

}  // namespace platform
