// Feeds arbitrary bytes to the data table's load check; a table it accepts is
// queried whole (every row's values, strings and blocks, and a search for each
// key), so that any read outside the copied words shows.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "scene/table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  std::unique_ptr<Table> table = Table::FromBytes(data, static_cast<uint32_t>(size), "fuzz.table", &error);
  if (!table) return 0;
  volatile size_t sum = 0;
  for (uint32_t r = 0; r < table->GetRowCount(); ++r) {
    for (uint32_t c = 0; c < table->GetColumnCount(); ++c) {
      sum = sum + static_cast<size_t>(table->GetValue(r, c));
      if (const char* text = table->GetText(r, c)) sum = sum + std::strlen(text);
      uint32_t count = 0;
      const uint32_t* words = nullptr;
      if (table->GetBlob(r, c, &count, &words)) {
        for (uint32_t i = 0; i < count; ++i) sum = sum + words[i];
      }
    }
    sum = sum + static_cast<size_t>(table->FindRow(table->GetValue(r, 0)));
  }
  return 0;
}
