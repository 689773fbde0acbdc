/*
 * Answers the shell's text calls by passing them to the shared Localization instance, which each
 * method fetches anew because Load and Destroy throw the old one away. Load clears the failure
 * strings, reads the texts, keeps the reason if they failed, and then reads the spoken lines. When
 * there is no instance, the lookups answer with the key or name they were given.
 */
#include "game/text/localization_service.h"

#include <cstdio>

#include "game/text/localization.h"

LocalizationShellService::~LocalizationShellService() { DestroyLocalization(); }

bool LocalizationShellService::Load(int32_t language, qon::Heap* heap) {
  DestroyLocalization();
  failedFile_.clear();
  failure_.clear();
  Localization* localization = GetLocalization();
  if (localization == nullptr) {
    failure_ = "no room for the localization";
    return false;
  }
  const bool texts = localization->Load(language, heap);
  if (!texts) {
    // The message is "<file>: <why>"; table names hold no ": ".
    const std::string& error = localization->GetLastError();
    // The first ": " ends the file name; later ones stay in the reason. With no separator,
    // substr(0, npos) keeps the whole message as the file name. Both parts are copied before
    // LoadSpeech can replace the last error.
    const size_t split = error.find(": ");
    failedFile_ = error.substr(0, split);
    failure_ = split != std::string::npos ? error.substr(split + 2) : "it cannot be read";
  }
  // Without the spoken lines' table the game plays on without their subtitles: say which file is at fault
  // (after texts that failed the start's own report comes first, and alone).
  if (!localization->LoadSpeech() && texts) {
    std::fprintf(stderr, "Localization: %s\n", localization->GetLastError().c_str());
  }
  return texts;
}

bool LocalizationShellService::IsLoaded() {
  Localization* localization = GetLocalization();
  return localization != nullptr && localization->IsLoaded();
}

const char* LocalizationShellService::Lookup(const char* key) {
  Localization* localization = GetLocalization();
  if (localization == nullptr) return key != nullptr ? key : "";
  const char* text = localization->Lookup(key);
  // Lookup gives a null key back as null; the shell gets an empty string instead.
  return text != nullptr ? text : "";
}

const char* LocalizationShellService::LocalizeName(const char* name) {
  Localization* localization = GetLocalization();
  if (localization == nullptr) return name != nullptr ? name : "";
  localization->LocalizeName(localizedName_, name);
  return localizedName_.CStr();
}

void LocalizationShellService::ResetCache() {
  if (Localization* localization = GetLocalization()) localization->ResetCache();
}

void LocalizationShellService::Destroy() { DestroyLocalization(); }

const char* LocalizationShellService::FindSpokenLine(uint32_t talkKey, int16_t line) {
  Localization* localization = GetLocalization();
  if (localization == nullptr) return nullptr;
  const SpeechLine record = localization->FindSpeechByKey(talkKey, line);
  // A line without subtitle text gives null too, just like a line that is not found.
  return record ? record.Text() : nullptr;
}
