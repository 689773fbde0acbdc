/*
 * Sets the explosion parameters to their defaults and sends the current ones to the shader.
 * CreateResources has to get the shader before Apply can do anything; between Reset and Apply, the
 * owner of the effect may change the public parameters record, and Apply sends whatever it then
 * holds.
 */
#include "scene/explosion_effect.h"

#include <bit>

#include "render/render_resources.h"
#include "render/rnative_effect.h"
#include "runtime/hash_name.h"
#include "runtime/resource_manager.h"

namespace {

// The hashes are member initialisers, so making one object computes them all; Ids() makes it once
// and shares it.
struct ExplosionParameterIds {
  uint32_t time = qon::HashName("ExplosionTime");
  uint32_t first = qon::HashName("ExplosionParameters1");
  uint32_t position = qon::HashName("ExplosionPosition");
  uint32_t second = qon::HashName("ExplosionParameters2");
  uint32_t third = qon::HashName("ExplosionParameters3");
  uint32_t colourA = qon::HashName("ExplosionColorA");
  uint32_t colourB = qon::HashName("ExplosionColorB");
  uint32_t fourth = qon::HashName("ExplosionParameters4");
};

const ExplosionParameterIds& Ids() {
  static const ExplosionParameterIds ids;
  return ids;
}

}  // namespace

void ExplosionParameters::Reset() {
  // The clock starts again here; Apply only reads it.
  elapsed = 0.0f;
  const float first[4] = {0.95f, 0.125f, 0.2f, 0.3f};
  for (int i = 0; i < 4; ++i) parameters1to4[i] = first[i];
  x = 0.25f;
  y = 0.55f;
  const float rest[7] = {0.0f, 0.008f, 0.3f, 0.5f, 0.3f, 0.5f, 0.025f};
  // This array holds raw words, so the float defaults go in as their bit patterns, and Apply turns
  // them back the same way. A plain conversion to an integer would turn 0.3f into 0.
  for (int i = 0; i < 7; ++i) parameters5to11[i] = std::bit_cast<uint32_t>(rest[i]);
  colourA = qon::Colour{1.0f, 0.3f, 0.4f, 1.0f};
  colourB = qon::Colour{0.7f, 0.7f, 0.6f, 1.0f};
  parameter12 = 0.3f;
  parameter13 = 0.5f;
}

void ExplosionEffect::CreateResources() {
  effect = Renderer::GetEffect(kEffect);
  if (qon::ResourceManager* manager = Renderer::GetRenderResourceManager(); manager != nullptr && !effect.IsNull()) {
    manager->EnsureLoaded(effect);
  }
}

void ExplosionEffect::Apply() {
  auto* shader = static_cast<Renderer::RNativeEffect*>(effect.GetIfReady());
  // Until the shader is ready the call does nothing, and the parameters stay as they are for a
  // later Apply.
  if (shader == nullptr) return;
  const ExplosionParameters& p = parameters;
  const ExplosionParameterIds& ids = Ids();
  // Parameters 5 to 11 are float bits copied from the node as words.
  float words[7];
  for (int i = 0; i < 7; ++i) words[i] = std::bit_cast<float>(p.parameters5to11[i]);
  const float position[2] = {p.x, p.y};
  const float colourA[4] = {p.colourA.r, p.colourA.g, p.colourA.b, p.colourA.a};
  const float colourB[4] = {p.colourB.r, p.colourB.g, p.colourB.b, p.colourB.a};
  const float last[2] = {p.parameter12, p.parameter13};
  shader->SetFloat(ids.time, p.elapsed);
  shader->SetValue(ids.first, p.parameters1to4);
  shader->SetValue(ids.position, position);
  shader->SetValue(ids.second, words);
  // The seven words fill two shader values: words 0 to 3 go to the one before, words 4 to 6 to
  // this one.
  shader->SetValue(ids.third, words + 4);
  shader->SetValue(ids.colourA, colourA);
  shader->SetValue(ids.colourB, colourB);
  shader->SetValue(ids.fourth, last);
}
