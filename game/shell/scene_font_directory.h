#pragma once
// The shell's font seam served by the room presentation's font directory
// ("fonts/fonts.dir"): the Game's font table is filled from it. A directory
// that is missing or cannot be read is reported (GetFailedFile, GetFailure):
// the game fails its start naming it, as it could show no text.

#include "game/services/shell_services.h"

class SceneFontDirectoryService : public FontDirectoryService {
 public:
  bool Load() override;     // on the Game's resource manager
  void Release() override;
  const char* GetFailedFile() override { return failedFile_; }
  const char* GetFailure() override { return failure_; }
  // The closest font of the face at the size (reference pixels of a 1280 x
  // 720 screen, scaled to the current one), no style; empty without a directory.
  qon::ResourceHandle FindBestFont(int32_t face, int32_t size) override;

 private:
  const char* failedFile_ = "";
  const char* failure_ = "";
};
