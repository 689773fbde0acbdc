/*
 * Turns the verb sprite table into nine base names: the loader hands the opened file to the
 * reader, or null when opening fails, so a caller gets empty names and no error.
 */
#include "ui/overlay/overlay_config.h"

#include <cstdio>

#include "runtime/io/csv_loader.h"
#include "runtime/io/file_stream.h"
#include "runtime/io/path.h"
#include "runtime/sorted_map.h"

namespace UI {

VerbSpriteNames ReadVerbSpriteNames(qon::IStream* stream) {
  VerbSpriteNames result;
  if (stream == nullptr) return result;
  qon::SortedMap<qon::String, qon::String> table;
  qon::ReadCsvKeyValues(stream, table);
  for (int slot = 0; slot < 9; ++slot) {
    char key[16];
    // Slot 8 gives Verb_10, so a Verb_11 line is read but ignored.
    std::snprintf(key, sizeof(key), "Verb_%d", 2 + slot);
    if (const qon::String* value = table.FindValue(qon::String(key))) result.names[slot] = *value;
  }
  return result;
}

VerbSpriteNames LoadVerbSpriteNames() {
  qon::FileStream file;
  if (!file.Open(qon::Path(kOverlayConfigFile), qon::OpenExisting, qon::AccessRead)) return ReadVerbSpriteNames(nullptr);
  VerbSpriteNames names = ReadVerbSpriteNames(&file);
  file.Close();
  return names;
}

}  // namespace UI
