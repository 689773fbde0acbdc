/*
 * Ties each of the seven type names to a descriptor's name, a loading function and a freeing
 * function in the manager it is given. The four block types share one freeing function; the three
 * object types bring their own.
 */
#include "scene/remaster_resource_types.h"

#include "runtime/critical_section.h"
#include "runtime/resource_blob.h"
#include "runtime/resource_manager.h"
#include "runtime/type_descriptor.h"
#include "scene/costume.h"
#include "scene/costume_data.h"
#include "scene/hint_table.h"
#include "scene/room_resources.h"
#include "scene/table.h"

void RegisterRemasterResourceTypes(qon::ResourceManager* manager) {
  // Held until the function returns, so another thread taking this lock finds either none of these
  // registrations or all of them.
  qon::ScopedLock hold(manager->GetLock());
  manager->RegisterType("costumedata", CostumeDataType().GetName(), LoadCostumeDataResource, qon::FreeResourceBlob);
  manager->RegisterType("limbanimdata", LimbAnimDataType().GetName(), LoadLimbAnimDataResource, qon::FreeResourceBlob);
  manager->RegisterType("roomdata", RoomDataType().GetName(), LoadRoomDataResource, qon::FreeResourceBlob);
  manager->RegisterType("hinttabledata", HintTableDataType().GetName(), LoadHintTableResource, qon::FreeResourceBlob);
  manager->RegisterType("costume", CostumeType().GetName(), LoadCostumeResource, FreeCostumeResource);
  manager->RegisterType("room", RoomType().GetName(), LoadRoomResource, FreeRoomResource);
  manager->RegisterType("table", TableType().GetName(), LoadTableResource, FreeTableResource);
}
