#pragma once
// The "effect" resource: an effect program read from the compiled effect file
// whose name is the resource name with ".gl" appended.

#include <cstdint>
#include <memory>
#include <string>

#include "render/effect_program.h"

namespace Renderer {

class RNativeEffect {
 public:
  // Reads and links "<name>.gl". A missing, unreadable or corrupt file, or a
  // text that does not compile or link, leaves an effect without a program: it
  // is still a loaded resource, Begin returns false and the setters still work.
  explicit RNativeEffect(const char* name);
  RNativeEffect() : program_(std::make_unique<EffectProgram>()) {}
  virtual ~RNativeEffect() = default;
  RNativeEffect(const RNativeEffect&) = delete;
  RNativeEffect& operator=(const RNativeEffect&) = delete;

  bool Begin() { return program_ ? program_->Begin() : true; }
  void CommitParameters() {
    if (program_) program_->CommitParameters();
  }
  void End() {
    if (program_) program_->End();
  }
  bool HasParameter(uint32_t id) const { return program_ && program_->HasParameter(id); }
  void SetFloat(uint32_t id, float value) {
    if (program_) program_->SetFloat(id, value);
  }
  void SetValue(uint32_t id, const float* values) {
    if (program_) program_->SetValue(id, values);
  }
  void SetTexture(uint32_t id, TextureRecord* texture) {
    if (program_) program_->SetTexture(id, texture);
  }
  EffectProgram* GetProgram() const { return program_.get(); }
  // Why the file gave no program ("the file is missing", ...); empty when it did.
  const std::string& GetFailure() const { return failure_; }
  // Frees the program record at once (its GL program too); the effect object
  // then has no record and its operations do nothing.
  void DestroyProgram() { program_.reset(); }

 private:
  std::unique_ptr<EffectProgram> program_;
  std::string failure_;
};

}  // namespace Renderer
