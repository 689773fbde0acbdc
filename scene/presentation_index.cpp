/*
 * Keeps the root index list and the manager it was made on in one file-local record, which is set
 * and reset as a pair. Lookups by name hash the name, and Index::FindByHash then asks the list for
 * the bundle's handle and starts its load if it is not ready.
 */
#include "scene/presentation_index.h"

#include "runtime/hash_name.h"
#include "runtime/resource_manager.h"
#include "scene/index.h"

namespace {

struct ProgramIndexes {
  qon::ResourceManager* manager = nullptr;
  RootIndexList* list = nullptr;
};
ProgramIndexes g_indexes;

}  // namespace

bool CreateRootIndexList(qon::ResourceManager* manager, const std::vector<qon::String>& rootNames) {
  if (manager == nullptr || g_indexes.list != nullptr) return false;
  g_indexes.manager = manager;
  g_indexes.list = new RootIndexList(manager, rootNames);
  return true;
}

void DestroyRootIndexList() {
  // Deleting null does nothing, and the reset lets CreateRootIndexList succeed again.
  delete g_indexes.list;
  g_indexes = ProgramIndexes{};
}

const RootIndexList* GetRootIndexList() { return g_indexes.list; }

qon::String FindBundleFile(const char* name) {
  if (g_indexes.list != nullptr && name != nullptr) {
    const qon::String file = g_indexes.list->FindBundleName(qon::HashName(name));
    if (!file.IsEmpty()) return file;
  }
  return qon::String(kRootIndexName);
}

qon::ResourceHandle Index::FindByHash(uint32_t nameHash, bool queue) {
  if (g_indexes.list == nullptr || !g_indexes.list->IsLoaded()) return {};
  qon::ResourceHandle bundle = g_indexes.list->FindBundle(nameHash);
  if (bundle.IsNull() || bundle.IsReady()) return bundle;
  if (queue) {
    g_indexes.manager->LoadLocked(bundle, qon::ResourceManager::kBackground);
  } else {
    // The result is dropped, so a caller must still test the returned handle for readiness.
    g_indexes.manager->EnsureLoaded(bundle);
  }
  return bundle;
}

qon::ResourceHandle Index::Find(const char* name, bool queue) {
  return name != nullptr ? FindByHash(qon::HashName(name), queue) : qon::ResourceHandle();
}
