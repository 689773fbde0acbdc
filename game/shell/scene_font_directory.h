#pragma once
// The shell's font seam served by the room presentation's font directory
// ("fonts/fonts.dir"): the Game's font table is filled from it. A data folder
// without the directory gets a message and no fonts; texts are then not drawn.

#include "game/services/shell_services.h"

class SceneFontDirectoryService : public FontDirectoryService {
 public:
  bool Load() override;     // on the Game's resource manager
  void Release() override;
  // The closest font of the face at the size (reference pixels of a 1280 x
  // 720 screen, scaled to the current one), no style; empty without a directory.
  qon::ResourceHandle FindBestFont(int32_t face, int32_t size) override;
};
