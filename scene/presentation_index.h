#pragma once
// The program's one root index list: the "index" resources of the resource
// roots ("root.vrask.xml" in this game), through which the menus, the overlay
// and the shell find sprite bundles by name (Index::Find, declared with Index).
// Created once at start-up on the program's resource manager, destroyed
// before the manager goes. Main thread only.

#include <vector>

#include "runtime/string.h"

namespace qon {
class ResourceManager;
}
class RootIndexList;

inline constexpr const char* kRootIndexName = "root.vrask.xml";

// Gets and loads the index of every root name (outside a loader job the loads
// run at once). False, changing nothing, when the list already exists or there
// is no manager. A root whose index is missing or malformed leaves the list
// not loaded, and every lookup then answers empty.
bool CreateRootIndexList(qon::ResourceManager* manager, const std::vector<qon::String>& rootNames);
void DestroyRootIndexList();         // releases the indexes; nothing without a list
const RootIndexList* GetRootIndexList();  // null before CreateRootIndexList
// The data file of a bundle name, for a message that names it: the file the
// first index naming the bundle gives, else the root index itself (which then
// lacks it, or could not be read).
qon::String FindBundleFile(const char* name);
