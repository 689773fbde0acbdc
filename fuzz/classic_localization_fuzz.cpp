// Feeds arbitrary bytes to the classic localisation table ("classicloc.bin")
// as its check and its loader see them: the check runs on an exact-size copy;
// a table it accepts has every (offset, length) of every entry read, and is
// then loaded from a file and asked, in the language the first byte picks, for
// texts cut from the input, and once more with every key made that of a probe
// text so that the lookup hits. A hit must name bytes inside the loaded table.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "classic/engine/classic_data_format.h"
#include "classic/engine/vrask_state.h"
#include "classic/host/classic_host_services.h"
#include "classic/host/classic_localization.h"
#include "classic/host/headless_host.h"
#include "runtime/byte_order.h"
#include "runtime/hash_name.h"

namespace {

namespace fmt = vrask::format;

// A scratch working folder, made once: the loader opens the table by name.
void enterScratchFolder() {
  static bool done = false;
  if (done) return;
  done = true;
  char pattern[] = "/tmp/zem_classicloc_fuzz_XXXXXX";
  if (!mkdtemp(pattern)) std::abort();
  std::filesystem::current_path(pattern);
  std::filesystem::create_directories("localization");
}

void writeTable(const uint8_t* data, size_t size) {
  std::ofstream file("localization/classicloc.bin", std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// A hit must lie inside the loaded table (or be one of the built-in verb texts).
void checkHit(const uint8_t* text, uint32_t length) {
  const std::vector<uint8_t>& table = vrask::vraskState().localization.table;
  const uint8_t* begin = table.data();
  if (text < begin || text > begin + table.size() || length > static_cast<size_t>(begin + table.size() - text)) {
    std::abort();
  }
  volatile uint32_t sum = 0;
  for (uint32_t i = 0; i < length; ++i) sum = sum + text[i];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  enterScratchFolder();
  std::unique_ptr<uint8_t[]> exact(new uint8_t[size > 0 ? size : 1]);
  if (size > 0) std::memcpy(exact.get(), data, size);
  uint32_t count = 0;
  const bool accepted = vrask::validateClassicLocalization(exact.get(), static_cast<uint32_t>(size), &count);
  if (accepted) {
    const uint8_t* table = exact.get() + fmt::kLocalizationHeaderSize;
    volatile uint32_t sum = 0;
    for (uint32_t i = 0; i < count; ++i) {
      const uint8_t* entry = table + static_cast<size_t>(i) * fmt::kLocalizationEntrySize;
      for (int pair = 0; pair < fmt::kLocalizationLanguages; ++pair) {
        const uint32_t offset = qon::LoadLE32(entry + 4 + 8 * pair);
        const uint32_t length = qon::LoadLE32(entry + 8 + 8 * pair);
        for (uint32_t b = 0; b < length; ++b) sum = sum + table[offset + b];
      }
    }
  }

  vrask::resetVraskState();
  HeadlessClassicShell shell;
  shell.localization.languageIndex = size > 0 ? data[0] % 6 : 0;  // 5: outside the languages
  SetClassicHostServices({&shell, nullptr, nullptr});
  writeTable(data, size);
  if (vrask::loadClassicLocalization() != accepted) std::abort();
  if (accepted) {
    const uint8_t* out = nullptr;
    uint32_t length = 0;
    for (size_t at = 0; at < size && at < 96; at += 5) {
      const uint32_t n = static_cast<uint32_t>(size - at < 9 ? size - at : 9);
      if (vrask::findClassicLocalizedText(data + at, n, &out, &length)) checkHit(out, length);
    }
  }
  vrask::freeClassicLocalization();
  if (accepted && count > 0) {
    // The same table with every key that of one probe text (still in order):
    // the lookup hits, in the first language and in the picked one.
    static const uint8_t kProbe[] = "Probe";
    const uint32_t key = qon::HashNameBytes(kProbe, sizeof(kProbe));
    std::vector<uint8_t> keyed(data, data + size);
    for (uint32_t i = 0; i < count; ++i) {
      qon::StoreLE32(keyed.data() + fmt::kLocalizationHeaderSize + static_cast<size_t>(i) * fmt::kLocalizationEntrySize,
                     key);
    }
    writeTable(keyed.data(), keyed.size());
    if (!vrask::loadClassicLocalization()) std::abort();
    for (bool first : {false, true}) {
      vrask::vraskState().localization.firstLanguage = first;
      const uint8_t* out = nullptr;
      uint32_t length = 0;
      if (!vrask::findClassicLocalizedText(kProbe, sizeof(kProbe), &out, &length)) std::abort();
      checkHit(out, length);
    }
    vrask::freeClassicLocalization();
  }
  SetClassicHostServices({});
  vrask::resetVraskState();
  return 0;
}
