/*
 * Builds type descriptors, prints their qualified names and derives type ids from the printed
 * text. Printing recurses through the entries, from a derived kind to its base or from a template
 * to its arguments, and GetTypeId hashes the result once and caches it.
 */
#include "runtime/type_descriptor.h"

#include "runtime/fixed_string.h"
#include "runtime/hash_name.h"
#include "runtime/string_base.h"

namespace qon {

namespace {

// Qualified names are built in strings of this capacity; longer names are cut.
using TypeNameString = FixedString<256>;

// Uses a buffer of its own because AppendFullName clears its output, which would wipe the text
// already written by the caller.
void AppendQualifiedName(StringBase& output, const TypeDescriptor* descriptor) {
  if (descriptor == nullptr) return;
  TypeNameString name;
  descriptor->AppendFullName(name);
  output.Append(name);
}

}  // namespace

TypeDescriptor::TypeDescriptor(const char* name, const char* scope, uint32_t size, uint32_t flags,
                               uint32_t derivedValue, const TypeDescriptor* entry0, const TypeDescriptor* entry1,
                               const TypeDescriptor* entry2, const TypeDescriptor* entry3,
                               const TypeDescriptor* const* templateArguments, uint32_t argumentCount,
                               const TypeDescriptor* genericTemplate)
    : name_(name != nullptr ? name : ""), size_(size), flags_(flags), scope_(scope != nullptr ? scope : "") {
  if (IsDerivedKind()) {
    entries_[0] = entry0;
    entries_[1] = entry1;
    entries_[2] = entry2;
    entries_[3] = entry3;
    argumentCount_ = derivedValue;
    return;
  }
  if (templateArguments == nullptr) argumentCount = 0;
  if (argumentCount > kMaxEntries) argumentCount = kMaxEntries;  // the record holds four
  // Copies only the pointers, so the argument descriptors must outlive this one.
  for (uint32_t i = 0; i < argumentCount; ++i) entries_[i] = templateArguments[i];
  argumentCount_ = argumentCount;
  genericTemplate_ = genericTemplate;
}

void TypeDescriptor::AppendFullName(StringBase& output) const {
  output.Clear();
  if (scope_[0] != '\0') {
    output.Append(scope_);
    output.Append("::");
  }
  struct Derived {
    uint32_t flag;
    uint32_t entry;
    const char* suffix;
  };
  // A descriptor with several derived bits prints as the first kind in this order.
  static constexpr Derived kDerived[] = {
      {kReference, 2, " &"}, {kArray, 3, " []"}, {kConst, 0, " const"}, {kPointer, 1, " *"}};
  // For a pointer whose entry 1 is the const form of ns::Foo, the recursion writes "ns::Foo", then
  // " const", then " *", provided the derived descriptors have no scope.
  for (const Derived& d : kDerived) {
    if ((flags_ & d.flag) != 0) {
      AppendQualifiedName(output, entries_[d.entry]);
      output.Append(d.suffix);
      return;
    }
  }
  output.Append(name_);
  if (argumentCount_ == 0) return;
  output.AppendChar('<');
  for (uint32_t i = 0; i < argumentCount_; ++i) {
    if (i != 0) output.AppendChar(',');
    AppendQualifiedName(output, entries_[i]);
  }
  output.AppendChar('>');
}

uint32_t TypeDescriptor::GetTypeId() const {
  // Zero means not computed yet. Relaxed order is enough because the id is the only data shared
  // here, and racing threads store the same value.
  uint32_t id = typeId_.load(std::memory_order_relaxed);
  if (id == 0) {
    TypeNameString name;
    AppendFullName(name);
    id = HashName(name.CStr());
    typeId_.store(id, std::memory_order_relaxed);
  }
  return id;
}

// A derived kind keeps its derivedValue in argumentCount_, so that number must not be reported as
// a count.
uint32_t TypeDescriptor::GetTemplateArgumentCount() const { return IsDerivedKind() ? 0 : argumentCount_; }

}  // namespace qon
