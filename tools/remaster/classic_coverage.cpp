/*
 * Checks rooms first and then costumes against the index's names, gathering a line for each gap so
 * that one run reports them all.
 */
#include "tools/remaster/classic_coverage.h"

#include "classic/engine/resource_memory.h"

bool CheckIndexCoversClassic(const IndexSource& index, const classic_builder::ClassicSource& classic,
                             std::string* error) {
  std::string missing;
  for (const classic_builder::SourceRoom& room : classic.rooms) {
    const size_t r = static_cast<size_t>(room.number);
    // Records are indexed by number: skipped numbers leave empty names, and high ones fall past
    // the end.
    if (r < index.rooms.size() && !index.rooms[r].name.empty()) continue;
    missing += "classic room " + std::to_string(room.number) + " (" + room.name + ") has no room resource in the index\n";
  }
  for (const classic_builder::SourceResource& resource : classic.resources) {
    if (resource.type != vrask::kResCostume) continue;
    const size_t c = static_cast<size_t>(resource.number);
    if (c < index.costumes.size() && !index.costumes[c].empty()) continue;
    missing += "classic costume " + std::to_string(resource.number) + " has no costume resource in the index\n";
  }
  // Written on success too, which clears an older message.
  if (error != nullptr) *error = missing;
  return missing.empty();
}
