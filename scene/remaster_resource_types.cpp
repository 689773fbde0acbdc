#include "scene/remaster_resource_types.h"

#include "runtime/critical_section.h"
#include "runtime/resource_blob.h"
#include "runtime/resource_manager.h"
#include "runtime/type_descriptor.h"
#include "scene/room_resources.h"

namespace {

// The costume, limb animation and table types are registered with loaders
// that load nothing until their readers exist.
void* LoadNothing(qon::ResourceManager*, const qon::String*, qon::ResourceLoadContext*) { return nullptr; }
void FreeNothing(void*) {}

}  // namespace

void RegisterRemasterResourceTypes(qon::ResourceManager* manager) {
  qon::ScopedLock hold(manager->GetLock());
  manager->RegisterType("costumedata", "CostumeData", LoadNothing, qon::FreeResourceBlob);
  manager->RegisterType("limbanimdata", "LimbAnimData", LoadNothing, qon::FreeResourceBlob);
  manager->RegisterType("roomdata", RoomDataType().GetName(), LoadRoomDataResource, qon::FreeResourceBlob);
  manager->RegisterType("hinttabledata", "HintTableData", LoadNothing, qon::FreeResourceBlob);
  manager->RegisterType("costume", "Costume", LoadNothing, FreeNothing);
  manager->RegisterType("room", RoomType().GetName(), LoadRoomResource, FreeRoomResource);
  manager->RegisterType("table", "Table", LoadNothing, FreeNothing);
}
