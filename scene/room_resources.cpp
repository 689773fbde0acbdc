#include "scene/room_resources.h"

#include <cstring>
#include <memory>
#include <string>

#include "runtime/io/file_system.h"
#include "runtime/io/path.h"
#include "runtime/resource_blob.h"
#include "runtime/resource_load_context.h"
#include "runtime/resource_manager.h"
#include "runtime/string.h"
#include "runtime/type_descriptor.h"
#include "scene/blob_load.h"
#include "scene/room.h"

qon::TypeDescriptor& RoomDataType() {
  static qon::TypeDescriptor descriptor("RoomData", nullptr, room_data::kHeaderSize, 0);
  return descriptor;
}

qon::TypeDescriptor& RoomType() {
  static qon::TypeDescriptor descriptor("Room", "VraskResources", sizeof(Room), 0);
  return descriptor;
}

void* LoadRoomDataResource(qon::ResourceManager*, const qon::String* name, qon::ResourceLoadContext* context) {
  return blob::LoadBlob(name->CStr(), context, room_data::ValidateRoomData);
}

void* LoadRoomResource(qon::ResourceManager* manager, const qon::String* name, qon::ResourceLoadContext* context) {
  void* file = LoadRoomDataResource(manager, name, context);
  if (file == nullptr) return nullptr;
  const qon::ResourceHandle data = AdoptRoomData(manager, file, nullptr, 0);
  if (data.IsNull()) {
    qon::FreeResourceBlob(file);  // no "roomdata" type to own it
    return nullptr;
  }
  auto* room = new Room(manager, data);
  // A picture the room's data names but that cannot be had would leave the
  // room black where it belongs, or an object that can be taken unseen: the
  // data's fault, a missing picture as much as one that does not decode (that
  // one's own load has said so already; the first fault stands).
  // The fault names the room's file, the one that was read: a garbled name
  // is no file anyone has (it is shown escaped).
  if (context != nullptr && room->HasUnusablePicture()) {
    context->ReportFault(name->CStr(), blob::DescribeUnusablePicture(room->GetUnusablePicture()).c_str());
  }
  // What else the room's own data can tell is lost (the first report stands).
  if (context != nullptr && !room->GetDataFault().empty()) context->ReportFault(name->CStr(), room->GetDataFault().c_str());
  // Entries of the "room" type hold a RoomFacts: the shell reads them as such.
  return static_cast<RoomFacts*>(room);
}

void FreeRoomResource(void* room) { delete static_cast<RoomFacts*>(room); }

bool FindRoomDataFault(const char* name, std::string* why) {
  if (!qon::FileSystem::Instance().Exists(qon::Path(name))) return *why = "the file is missing", true;
  std::unique_ptr<qon::ResourceBlob> blob(qon::ReadResourceBlob(name, nullptr));
  if (blob == nullptr) return *why = "the file cannot be read whole", true;
  std::string error;
  if (blob::ValidateBytes(blob->Data(), blob->Size(), name, room_data::ValidateRoomData, &error)) return false;
  *why = blob::WithoutFileName(error, name);  // the caller names the file
  return true;
}

const Room* GetReadyRoom(const qon::ResourceHandle& handle) {
  void* object = handle.GetIfReady();
  qon::ResourceManager* manager = handle.GetManager();
  if (object == nullptr || manager == nullptr) return nullptr;
  // Only entries of the "Room" class hold RoomFacts: any other handle holds
  // an object the cast below must never look into.
  const qon::ResourceType* type = manager->FindType(handle.GetEntry()->key.GetType());
  if (type == nullptr || type->className == nullptr || std::strcmp(type->className, RoomType().GetName()) != 0) {
    return nullptr;
  }
  return dynamic_cast<const Room*>(static_cast<const RoomFacts*>(object));
}

qon::ResourceHandle AdoptRoomData(qon::ResourceManager* manager, void* data, const char* name, uint32_t flags) {
  return manager->AddByClass(RoomDataType().GetName(), data, name, flags);
}
