/*
 * Describes the hint table's layout as nested record specs, from the offset word up to the header,
 * and loads a blob only when its bytes fit them. Each kArray field leads to the spec of its
 * elements, so checking the header reaches the groups and their offset words.
 */
#include "scene/hint_table.h"

#include "runtime/resource_blob.h"
#include "runtime/string.h"
#include "runtime/type_descriptor.h"
#include "scene/blob_load.h"

namespace {

constexpr blob::FieldSpec kOffsetWordFields[] = {{blob::Field::kUnread, 0, "HintOffsetWord"}};
constexpr blob::RecordSpec kOffsetWord = blob::MakeRecord("HintOffsetWord", 4, kOffsetWordFields);

constexpr blob::FieldSpec kGroupFields[] = {{blob::Field::kArray, 4, "HintGroup.offsets", &kOffsetWord}};
constexpr blob::RecordSpec kGroup = blob::MakeRecord("HintGroup", 12, kGroupFields);

// The unread array's field is at 16, its offset word, not at its count at 12; the groups' field is
// at 20, where their count is.
constexpr blob::FieldSpec kEntryFields[] = {
    {blob::Field::kUnread, 16, "HintEntry.array"},
    {blob::Field::kArray, 20, "HintEntry.groups", &kGroup},
};
constexpr blob::RecordSpec kEntry = blob::MakeRecord("HintEntry", 28, kEntryFields);

constexpr blob::FieldSpec kHeaderFields[] = {{blob::Field::kArray, 0, "HintTableData.entries", &kEntry}};

}  // namespace

const blob::RecordSpec kHintTableHeader = blob::MakeRecord("HintTableData", 8, kHeaderFields);

void* LoadHintTableResource(qon::ResourceManager*, const qon::String* name, qon::ResourceLoadContext* context) {
  if (name == nullptr) return nullptr;
  return blob::LoadBlob(name->CStr(), context, kHintTableHeader);
}

qon::TypeDescriptor& HintTableDataType() {
  static qon::TypeDescriptor descriptor("HintTableData", "VraskResources", 8, 0);
  return descriptor;
}
