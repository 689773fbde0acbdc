/*
 * Finds node types by name or by type id, using descriptors built from kRoomNodeTypes on first
 * use. Both lookups scan the table in order and rely on descriptor i describing table entry i.
 */
#include "scene/room_node_types.h"

#include <cstring>
#include <utility>
#include <strings.h>

#include "runtime/hash_name.h"

namespace {

template <size_t... I>
const qon::TypeDescriptor* MakeDescriptors(std::index_sequence<I...>) {
  // The pack expands in index order, which keeps the two arrays parallel; being static, the array
  // outlives the call, so returned pointers stay valid.
  static const qon::TypeDescriptor descriptors[] = {qon::TypeDescriptor(
      kRoomNodeTypes[I].name, nullptr, kRoomNodeTypes[I].payloadSize, kRoomNodeTypes[I].flags)...};
  return descriptors;
}

// One record per node type, built on first use.
const qon::TypeDescriptor* Descriptors() { return MakeDescriptors(std::make_index_sequence<kRoomNodeTypeCount>()); }

}  // namespace

const qon::TypeDescriptor* FindRoomNodeType(const char* name) {
  for (uint32_t i = 0; i < kRoomNodeTypeCount; ++i) {
    if (name != nullptr && strcasecmp(name, kRoomNodeTypes[i].name) == 0) return &Descriptors()[i];
  }
  return nullptr;
}

const RoomNodeType* FindRoomNodeTypeById(uint32_t typeId) {
  for (uint32_t i = 0; i < kRoomNodeTypeCount; ++i) {
    if (Descriptors()[i].GetTypeId() == typeId) return &kRoomNodeTypes[i];
  }
  return nullptr;
}

uint32_t RoomNodeTypeId(const char* name) { return qon::HashName(name); }
