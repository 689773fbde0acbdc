#pragma once
// SpecialSubtitlesHandler: Special subtitles: shown on the classic engine's messages.
// The effect itself is not drawn yet; the class holds its place in the
// manager's order and keeps what it was built from.

#include "scene/effect_handler.h"

class SpecialSubtitlesHandler : public ICustomGameStateHandler {
 public:
  explicit SpecialSubtitlesHandler(CustomGameStateManager* manager) : ICustomGameStateHandler(manager) {}
};
