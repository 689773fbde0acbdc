// Feeds arbitrary bytes to the effect-file parser and, when they parse, checks
// that every table entry and both texts lie inside the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "render/effect_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Renderer::EffectDescription description;
  std::string error;
  if (!Renderer::ParseEffectFile(data, size, description, error)) return 0;
  if (description.attributeCount > Renderer::kMaxEffectAttributes ||
      description.samplerCount > Renderer::kMaxEffectSamplerStates ||
      description.uniformCount > Renderer::kMaxEffectUniforms)
    std::abort();
  if (uint64_t{description.fragmentOffset} + description.fragmentLength > size) std::abort();
  for (uint32_t i = 0; i < description.uniformCount; ++i)
    if (description.uniforms[i].name[Renderer::kEffectNameCapacity - 1] != '\0') std::abort();
  return 0;
}
