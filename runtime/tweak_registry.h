#pragma once
// qon::TweakRegistry: the process-wide table of tweaks, found by the name hash
// of their names (so lookups ignore the case of ASCII letters). Tweaks live as
// long as the process. Registration and lookup run on the main thread.

#include <cstdint>

#include "runtime/sorted_map.h"
#include "runtime/string.h"
#include "runtime/tweak.h"

namespace qon {

class TweakRegistry {
 public:
  static TweakRegistry& Instance();

  // Null when a tweak with that name (by name hash) exists; the first one stays.
  TweakInt* RegisterInt(const char* name, int32_t min, int32_t max, int32_t defaultValue, int32_t step);
  int32_t GetInt(const char* name, int32_t defaultValue);  // the applied value, or the default when unknown
  Tweak* Find(const char* name);

 private:
  TweakRegistry() = default;
  bool Register(Tweak* tweak);

  SortedMap<String, Tweak*> byName_;
  SortedMap<uint32_t, Tweak*> byHash_;
};

}  // namespace qon
