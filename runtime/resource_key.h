#pragma once
// qon::ResourceKey: a resource's address, {type name pointer, resource name}.
// Keys order by the type pointer (unsigned), then by the name's hash, so two
// names of one type with the same hash are one resource. The null key has no
// type and an empty name.

#include <cstdint>

#include "runtime/string.h"

namespace qon {

struct ResourceKey {
  const char* type = nullptr;  // the registered type name; the pointer identifies the type
  String name;

  ResourceKey() = default;
  ResourceKey(const char* typeName, const StringBase& resourceName) : type(typeName), name(resourceName) {}
  ResourceKey(const char* typeName, const char* resourceName) : type(typeName), name(resourceName) {}

  static ResourceKey Null() { return ResourceKey(); }
  const char* GetType() const { return type; }
  bool IsNull() const { return type == nullptr && name.IsEmpty(); }
  void Print(StringBase& out) const;  // "<type>://<name>"

  bool operator<(const ResourceKey& other) const {
    const auto a = reinterpret_cast<uintptr_t>(type);
    const auto b = reinterpret_cast<uintptr_t>(other.type);
    if (a != b) return a < b;
    return name.GetHash() < other.name.GetHash();
  }
};

}  // namespace qon
