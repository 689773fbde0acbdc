/*
 * Keeps each tweak in two maps, by name and by name hash, and answers lookups through the hash.
 * RegisterInt creates a tweak and hands it to Register, which fills both maps or neither.
 */
#include "runtime/tweak_registry.h"

#include "runtime/hash_name.h"

namespace qon {

TweakRegistry& TweakRegistry::Instance() {
  static TweakRegistry* registry = new TweakRegistry();  // never destroyed: tweaks outlive static teardown
  return *registry;
}

bool TweakRegistry::Register(Tweak* tweak) {
  const String name(tweak->GetName());
  // Find gives an index, and the count stands for "not found".
  if (byName_.Find(name) != byName_.Count()) {
    return false;
  }
  if (!byName_.Insert(name, tweak).inserted) {
    return false;
  }
  if (!byHash_.Insert(name.GetHash(), tweak).inserted) {
    // Undoes the first insert so that both maps keep holding the same tweaks.
    byName_.Remove(name);
    return false;
  }
  return true;
}

TweakInt* TweakRegistry::RegisterInt(const char* name, int32_t min, int32_t max, int32_t defaultValue,
                                     int32_t step) {
  if (Find(name) != nullptr) {
    return nullptr;
  }
  auto* tweak = new TweakInt(name, min, max, defaultValue, step);
  if (!Register(tweak)) {
    delete tweak;
    return nullptr;
  }
  return tweak;
}

Tweak* TweakRegistry::Find(const char* name) {
  Tweak** found = byHash_.FindValue(HashName(name));
  return found != nullptr ? *found : nullptr;
}

int32_t TweakRegistry::GetInt(const char* name, int32_t defaultValue) {
  Tweak* tweak = Find(name);
  if (tweak == nullptr || tweak->GetKind() != Tweak::kInt) {
    return defaultValue;
  }
  // The kind check above is what makes this downcast valid.
  return static_cast<TweakInt*>(tweak)->GetValue();
}

}  // namespace qon
