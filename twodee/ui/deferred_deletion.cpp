#include "twodee/ui/deferred_deletion.h"

#include <utility>
#include <vector>

namespace TwoDee::UI::Internal {
namespace {

struct Deferred {
  void* object;
  void (*deleter)(void*);
};

int g_depth = 0;
std::vector<Deferred>& Graveyard() {
  static std::vector<Deferred> graveyard;
  return graveyard;
}

void FreeDeferred() {
  // A destructor may defer more (a context tears its tree down): keep going
  // until nothing is left.
  while (!Graveyard().empty()) {
    std::vector<Deferred> batch;
    batch.swap(Graveyard());
    for (const Deferred& d : batch) d.deleter(d.object);
  }
}

}  // namespace

DispatchScope::DispatchScope() { ++g_depth; }

DispatchScope::~DispatchScope() {
  if (--g_depth == 0) FreeDeferred();
}

bool IsDispatching() { return g_depth > 0; }

void DeferDeletion(void* object, void (*deleter)(void*)) {
  if (g_depth == 0) {
    deleter(object);
    return;
  }
  Graveyard().push_back({object, deleter});
}

}  // namespace TwoDee::UI::Internal
