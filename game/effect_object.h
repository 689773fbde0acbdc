#pragma once
// The effect objects the room's effect handlers hand to frame composition
// belong to the room presentation (scene/effect_object.h).

#include "scene/effect_object.h"
