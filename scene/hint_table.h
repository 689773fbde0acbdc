#pragma once
// The hint table ("hinttabledata" resources): a blob kept as loaded. Nothing
// of the program reads its contents yet, so only its layout is checked:
//   header (8):  u32 entry count, offset to the entries
//   entry (28):  u32, u32, u32, {u32 count, offset} (target inside the block),
//                u32 group count, offset to the groups
//   group (12):  u32, u32 count, offset to count offset words
//   offset word: a self-relative offset to data of the block (inside it)

#include "scene/blob_schema.h"

namespace qon {
class ResourceManager;
class TypeDescriptor;
class ResourceLoadContext;
class String;
}  // namespace qon

extern const blob::RecordSpec kHintTableHeader;

// The blob read whole and checked (a qon::ResourceBlob; null on any failure).
// Its free callback is qon::FreeResourceBlob.
void* LoadHintTableResource(qon::ResourceManager* manager, const qon::String* name, qon::ResourceLoadContext* context);
qon::TypeDescriptor& HintTableDataType();  // "VraskResources::HintTableData", the 8-byte header
