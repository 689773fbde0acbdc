/*
 * Scales one draw from the shared generator onto a closed range.
 */
#include "twodee/random_float.h"

#include "runtime/random.h"

float Random01() { return static_cast<float>(qon::Random::Next() % 10001) / 10000.0f; }

float RandomFloat(float min, float max) { return Random01() * (max - min) + min; }
