#pragma once
// The shell's LocalizationService over the one Localization instance: each Load
// is a language change (the instance is destroyed and built again, then both
// tables of the language are read into the given heap).

#include <string>

#include "game/services/shell_services.h"
#include "runtime/string.h"

class LocalizationShellService : public LocalizationService {
 public:
  ~LocalizationShellService() override;  // destroys the instance

  // True when the interface texts loaded; a missing speech table only leaves
  // the spoken lines without subtitles (said on stderr). A failure of the
  // interface texts is the caller's to report (GetFailedFile, GetFailure).
  bool Load(int32_t language, qon::Heap* heap) override;
  const char* GetFailedFile() override { return failedFile_.c_str(); }
  const char* GetFailure() override { return failure_.c_str(); }
  bool IsLoaded() override;
  const char* Lookup(const char* key) override;
  const char* LocalizeName(const char* name) override;  // valid until the next call
  void ResetCache() override;
  void Destroy() override;
  const char* FindSpokenLine(uint32_t talkKey, int16_t line) override;

 private:
  qon::String localizedName_;
  std::string failedFile_;  // of the interface texts
  std::string failure_;
};
