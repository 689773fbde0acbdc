#pragma once
// The "roomdata" and "room" resource types: a room data file read whole and
// validated, and the Room built over it.

#include <cstdint>
#include <string>

#include "runtime/resource_handle.h"

namespace qon {
class ResourceLoadContext;
class ResourceManager;
class String;
class TypeDescriptor;
}  // namespace qon

qon::TypeDescriptor& RoomDataType();  // "RoomData", 100 bytes: the header record
qon::TypeDescriptor& RoomType();      // "VraskResources::Room"

// "roomdata": the validated block (a qon::ResourceBlob); null when the file is
// missing, short or malformed. Freed with qon::FreeResourceBlob.
void* LoadRoomDataResource(qon::ResourceManager* manager, const qon::String* name, qon::ResourceLoadContext* context);
// "room": reads the room data file of the same name, hands the block to the
// manager as a dynamic "roomdata" entry and builds the Room over that handle.
void* LoadRoomResource(qon::ResourceManager* manager, const qon::String* name, qon::ResourceLoadContext* context);
void FreeRoomResource(void* room);  // null is ignored
// Why the room data file cannot be used, for a message naming it: "the file
// is missing", a short read, or the first malformed field. False when it
// reads whole and validates.
bool FindRoomDataFault(const char* name, std::string* why);

class Room;
// The Room behind a ready "room" handle; null while it loads, when it failed,
// or when the entry holds another kind of RoomFacts (the shell's least rooms).
const Room* GetReadyRoom(const qon::ResourceHandle& handle);

// A dynamic "roomdata" entry holding the block ("dynamic:" + name, or + the
// type's counter for a null name); the handle owns it from then on.
qon::ResourceHandle AdoptRoomData(qon::ResourceManager* manager, void* data, const char* name, uint32_t flags);
