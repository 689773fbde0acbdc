#pragma once
// One linked GL program with the description of its inputs: attribute names
// bound to locations 0, 1, 2..., up to four sampler states and up to sixteen
// uniforms whose values live in a CPU-side block until CommitParameters sends
// the changed ones. Main thread only.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "render/effect_file.h"

namespace Renderer {

class TextureRecord;

struct EffectUniform {
  char name[kEffectNameCapacity] = {};
  uint32_t id = 0;       // name hash over the name's bytes
  uint32_t type = 0;
  uint32_t valueOffset = 0;
  uint32_t valueSize = 0;
  int32_t location = -1;
  uint8_t samplerIndex = kNoSamplerState;
  bool dirty = true;
  TextureRecord* texture = nullptr;  // texture uniforms only: the record to sample
  // Texture uniforms only: the unit it is sampled from. The first texture
  // uniform (the sprite's own picture, which the sprite batch binds) reads
  // unit 0; every further one gets the next unit in uniform order and is bound
  // there by the effect itself.
  uint8_t unit = 0;
};

class EffectProgram {
 public:
  EffectProgram() = default;
  ~EffectProgram();
  EffectProgram(const EffectProgram&) = delete;
  EffectProgram& operator=(const EffectProgram&) = delete;

  // Reads the description from a whole effect-file image and links the program.
  // A file that does not parse leaves an empty description; a text that does not
  // compile or link leaves no program. Returns whether a program exists; why
  // (optional) then says what failed.
  bool Build(const uint8_t* file, size_t size, std::string* why = nullptr);

  bool Begin();             // makes this current, fills the built-ins; false without a program
  void CommitParameters();  // sends dirty uniforms (only while current with a program)
  void End();
  bool HasParameter(uint32_t id) const { return Find(id) != nullptr; }
  void SetFloat(uint32_t id, float value);
  void SetValue(uint32_t id, const float* values);  // copies the uniform's value size
  void SetTexture(uint32_t id, TextureRecord* texture);
  // The uniform's value slot (its value size in floats), or null without such a uniform.
  const float* GetValue(uint32_t id) const;
  TextureRecord* GetTexture(uint32_t id) const;  // a texture uniform's record, or null
  void Destroy();           // frees the value block and deletes the GL program

  uint32_t Program() const { return program_; }
  uint32_t BuiltInFlags() const { return builtIns_; }
  uint32_t UniformCount() const { return description_.uniformCount; }
  const EffectUniform& Uniform(uint32_t i) const { return uniforms_[i]; }
  const EffectDescription& Description() const { return description_; }

 private:
  EffectUniform* Find(uint32_t id);
  const EffectUniform* Find(uint32_t id) const;
  bool Link(const uint8_t* file);
  void SendTexture(const EffectUniform& uniform);
  void SendSamplerState(const EffectUniform& uniform, TextureRecord& texture);  // for the bound texture

  EffectDescription description_;
  EffectUniform uniforms_[kMaxEffectUniforms];
  std::vector<uint8_t> values_;
  uint32_t program_ = 0;
  uint32_t builtIns_ = 0;  // bit 0 World, 1 Projection, 2 BaseTexture, 3 Time, 4 DeltaTime
};

EffectProgram* GetCurrentEffectProgram();  // null when no effect is current
// The clock effects read as "Time" (seconds, summed) and "DeltaTime" (the last
// step). It starts at 0 and moves only when the room's effects are updated.
void AdvanceEffectTime(float seconds);
float GetEffectTime();

}  // namespace Renderer
