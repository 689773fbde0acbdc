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
  delete g_indexes.list;
  g_indexes = ProgramIndexes{};
}

const RootIndexList* GetRootIndexList() { return g_indexes.list; }
