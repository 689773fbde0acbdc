/*
 * Splits a name at the first " in toilet", looks up the two pieces separately and joins the
 * results into the caller's buffer.
 */
#include "classic/host/in_toilet_phrase.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "classic/host/classic_host_services.h"

namespace vrask {

namespace {

constexpr char kInToilet[] = " in toilet";

// With no localization, an empty key or a null answer, the key itself comes back, so an
// untranslated half keeps its original text.
std::string Lookup(IClassicLocalization* localization, const std::string& key) {
  if (localization == nullptr || key.empty()) return key;
  const char* text = localization->Lookup(key.c_str(), nullptr);
  return text != nullptr ? std::string(text) : key;
}

}  // namespace

bool localizeInToiletPhrase(char* out, uint32_t size, const char* text) {
  if (out == nullptr || size == 0 || text == nullptr) return false;
  const char* at = std::strstr(text, kInToilet);
  if (at == nullptr) return false;
  IClassicLocalization* localization = ClassicShell().GetLocalization();
  const std::string joined = Lookup(localization, std::string(text, static_cast<size_t>(at - text))) +
                             Lookup(localization, kInToilet);
  // One byte is kept for the terminator: size 8 cuts "key in toilet" to "key in ".
  const size_t n = std::min<size_t>(joined.size(), size - 1);
  std::memcpy(out, joined.data(), n);
  out[n] = 0;
  return true;
}

}  // namespace vrask
