#pragma once
// The runtime's diagnostic sink. Messages are printf-style and go to stderr only
// when the environment variable ZEMBROLIA_DEBUG is set; otherwise they vanish.
// Never pass text read from data files as the format: use DebugLog("%s", text).

namespace qon {

bool IsDebugLogEnabled();
void DebugLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace qon
