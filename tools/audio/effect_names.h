#pragma once
// The 270 effect names of the effects bank in bank order: the classic and the
// remastered recordings of the classic effects, the stand-ins for three music
// cues, the room substitutions, a few named effects and the 38 interface sounds.

#include <string>
#include <vector>

namespace audiotools {

std::vector<std::string> StandardEffectNames();

}  // namespace audiotools
