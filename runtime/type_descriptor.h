#pragma once
// qon::TypeDescriptor: the static record of a type that the program looks up at
// run time. Its type id, the name hash of the qualified name (scope::Name, with
// template arguments as <A,B>), keys the resource manager's type tables and the
// room components, so the printed form must never change.
//
// A descriptor is either a derived kind (reference, array, const or pointer of
// the type in one entry) or a named type whose entries hold up to four template
// argument descriptors. Descriptors are built once by function-static
// initialisers and never change afterwards, except for the cached type id.

#include <atomic>
#include <cstdint>

namespace qon {

class StringBase;

class TypeDescriptor {
 public:
  // Flags that make a descriptor a derived kind; each names the entry holding the base type.
  static constexpr uint32_t kArray = 0x0002;      // entry 3, prints "<base> []"
  static constexpr uint32_t kConst = 0x0008;      // entry 0, prints "<base> const"
  static constexpr uint32_t kPointer = 0x1000;    // entry 1, prints "<base> *"
  static constexpr uint32_t kReference = 0x4000;  // entry 2, prints "<base> &"
  static constexpr uint32_t kDerivedMask = kArray | kConst | kPointer | kReference;
  static constexpr uint32_t kMaxEntries = 4;

  // A derived kind stores the four entries and keeps derivedValue as its argument
  // count; any other type copies up to four template arguments (more are dropped).
  TypeDescriptor(const char* name, const char* scope, uint32_t size, uint32_t flags, uint32_t derivedValue = 0,
                 const TypeDescriptor* entry0 = nullptr, const TypeDescriptor* entry1 = nullptr,
                 const TypeDescriptor* entry2 = nullptr, const TypeDescriptor* entry3 = nullptr,
                 const TypeDescriptor* const* templateArguments = nullptr, uint32_t argumentCount = 0,
                 const TypeDescriptor* genericTemplate = nullptr);
  TypeDescriptor(const TypeDescriptor&) = delete;
  TypeDescriptor& operator=(const TypeDescriptor&) = delete;

  void AppendFullName(StringBase& output) const;  // clears output, writes the qualified name (cut at its capacity)
  uint32_t GetTypeId() const;                    // HashName of the qualified name, computed on the first call
  uint32_t GetTemplateArgumentCount() const;     // 0 for derived kinds

  const char* GetName() const { return name_; }
  const char* GetScope() const { return scope_; }
  uint32_t GetSize() const { return size_; }
  uint32_t GetFlags() const { return flags_; }
  bool IsDerivedKind() const { return (flags_ & kDerivedMask) != 0; }
  const TypeDescriptor* GetEntry(uint32_t i) const { return i < kMaxEntries ? entries_[i] : nullptr; }
  const TypeDescriptor* GetGenericTemplate() const { return genericTemplate_; }

 private:
  // Written once by whichever thread asks first; every thread computes the same value.
  mutable std::atomic<uint32_t> typeId_{0};
  const char* name_;
  uint32_t size_;
  uint32_t flags_;
  const char* scope_;
  const TypeDescriptor* entries_[kMaxEntries] = {};
  uint32_t argumentCount_ = 0;
  const TypeDescriptor* genericTemplate_ = nullptr;
};

}  // namespace qon
