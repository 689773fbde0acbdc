#include "scene/explosion_effect.h"

#include <bit>

void ExplosionParameters::Reset() {
  elapsed = 0.0f;
  const float first[4] = {0.95f, 0.125f, 0.2f, 0.3f};
  for (int i = 0; i < 4; ++i) parameters1to4[i] = first[i];
  x = 0.25f;
  y = 0.55f;
  const float rest[7] = {0.0f, 0.008f, 0.3f, 0.5f, 0.3f, 0.5f, 0.025f};
  for (int i = 0; i < 7; ++i) parameters5to11[i] = std::bit_cast<uint32_t>(rest[i]);
  colourA = qon::Colour{1.0f, 0.3f, 0.4f, 1.0f};
  colourB = qon::Colour{0.7f, 0.7f, 0.6f, 1.0f};
  parameter12 = 0.3f;
  parameter13 = 0.5f;
}
