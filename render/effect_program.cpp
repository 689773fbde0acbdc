/*
 * Turns an effect file into a linked GL program and feeds its uniforms. Build parses the
 * description, lays the uniform values out in one byte block and leaves the shaders to Link. A
 * draw then runs Begin, the setters, CommitParameters and End: setters only change CPU-side state
 * and mark the uniform dirty, and CommitParameters sends it, provided this effect is still the
 * current one. The current effect and the effect clock are shared by all programs, so a second
 * Begin displaces the first effect.
 */
#include "render/effect_program.h"

#include <cstring>
#include <string>

#include "render/effect_parameter_ids.h"
#include "render/gl_api.h"
#include "render/render_state.h"
#include "render/texture_record.h"
#include "runtime/debug_log.h"
#include "runtime/hash_name.h"

namespace Renderer {

namespace {

// Not owned. Destroy clears it when the dying effect is the current one, so it never points at a
// destroyed effect.
EffectProgram* g_currentEffect = nullptr;

// The effects' clock ("Time", "DeltaTime"): advanced by the room effects' update.
float g_rendererTime = 0.0f;
float g_rendererDeltaTime = 0.0f;

// Returns 0 for an empty text or a failed compile; otherwise the caller owns the shader and must
// delete it.
GLuint CompileText(const uint8_t* file, uint32_t offset, uint32_t length, GLenum kind) {
  if (length == 0) return 0;
  // Decoding works in place, so it is done on a copy and the file image stays as it was. The key
  // is the low byte of the length: an 11-byte text is XORed with 11.
  std::string text(reinterpret_cast<const char*>(file + offset), length);
  ScrambleEffectText(reinterpret_cast<uint8_t*>(text.data()), length);
  GlApi& gl = Gl();
  const GLuint shader = gl.CreateShader(kind);
  gl.ShaderSource(shader, text.c_str(), static_cast<GLint>(length));
  gl.CompileShader(shader);
  if (gl.GetShaderiv(shader, GL_COMPILE_STATUS) == GL_FALSE) {
    const GLint logLength = gl.GetShaderiv(shader, GL_INFO_LOG_LENGTH);
    // The reported length counts the terminating zero, so 1 means an empty log.
    if (logLength > 1) {
      std::string log(static_cast<size_t>(logLength), '\0');
      gl.GetShaderInfoLog(shader, logLength, log.data());
      qon::DebugLog("Renderer::EffectProgram: shader did not compile: %s\n", log.c_str());
    }
    gl.DeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

EffectProgram* GetCurrentEffectProgram() { return g_currentEffect; }

// Takes a step, not an absolute time: steps of 0.5 and 0.25 leave the time at 0.75 and the delta
// at 0.25. An effect picks them up at its next Begin.
void AdvanceEffectTime(float seconds) {
  g_rendererTime += seconds;
  g_rendererDeltaTime = seconds;
}

float GetEffectTime() { return g_rendererTime; }

EffectProgram::~EffectProgram() { Destroy(); }

// A second call finds program_ at 0 and deletes nothing, so an explicit Destroy may be followed by
// the destructor.
void EffectProgram::Destroy() {
  if (g_currentEffect == this) g_currentEffect = nullptr;
  values_.clear();
  values_.shrink_to_fit();
  if (program_) Gl().DeleteProgram(program_);
  program_ = 0;
}

bool EffectProgram::Build(const uint8_t* file, size_t size, std::string* why) {
  std::string error;
  if (!ParseEffectFile(file, size, description_, error)) {
    qon::DebugLog("Renderer::EffectProgram: refused effect file: %s\n", error.c_str());
    // The parser may have stored part of the tables before refusing; the reset puts uniformCount
    // back to 0, so every lookup misses.
    description_ = EffectDescription{};
    if (why != nullptr) *why = "not an effect file: " + error;
    return false;
  }
  const EffectParameterIds& ids = ParameterIds();
  // Running sum of the value sizes: mat4, texture, none and float get offsets 0, 64, 64 and 64,
  // and the block is 68 bytes long. All sizes are multiples of 4, which keeps the slots aligned
  // for floats.
  uint32_t offset = 0;
  uint8_t nextUnit = 0;
  for (uint32_t i = 0; i < description_.uniformCount; ++i) {
    const EffectUniformDesc& desc = description_.uniforms[i];
    EffectUniform& uniform = uniforms_[i];
    std::memcpy(uniform.name, desc.name, sizeof(uniform.name));
    uniform.id = qon::HashNameBytes(desc.name, desc.nameLength);
    uniform.type = desc.type;
    uniform.valueOffset = offset;
    uniform.valueSize = UniformValueBytes(desc.type);
    uniform.samplerIndex = desc.type == kUniformTexture ? desc.samplerIndex : kNoSamplerState;
    uniform.unit = desc.type == kUniformTexture ? nextUnit++ : 0;
    offset += uniform.valueSize;
    if (uniform.id == ids.world) builtIns_ |= 1u << 0;
    if (uniform.id == ids.projection) builtIns_ |= 1u << 1;
    if (uniform.id == ids.baseTexture) builtIns_ |= 1u << 2;
    if (uniform.id == ids.time) builtIns_ |= 1u << 3;
    if (uniform.id == ids.deltaTime) builtIns_ |= 1u << 4;
  }
  // The values start at 0 and the uniforms start dirty, so the first commit sends zeros for
  // whatever was not set.
  values_.assign(offset, 0);
  if (Link(file)) return true;
  if (why != nullptr) *why = "its shaders do not compile or link";
  return false;
}

// Both texts are compiled before either result is tested, so one run logs the errors of both.
bool EffectProgram::Link(const uint8_t* file) {
  GlApi& gl = Gl();
  const GLuint vertex = CompileText(file, description_.vertexOffset, description_.vertexLength, GL_VERTEX_SHADER);
  const GLuint fragment =
      CompileText(file, description_.fragmentOffset, description_.fragmentLength, GL_FRAGMENT_SHADER);
  if (vertex && fragment) {
    const GLuint program = gl.CreateProgram();
    gl.AttachShader(program, vertex);
    gl.AttachShader(program, fragment);
    // Bound locations take effect only when the program is linked, so this must come before
    // LinkProgram.
    for (uint32_t i = 0; i < description_.attributeCount; ++i)
      gl.BindAttribLocation(program, i, description_.attributes[i]);
    gl.LinkProgram(program);
    if (gl.GetProgramiv(program, GL_LINK_STATUS) == GL_FALSE) {
      const GLint logLength = gl.GetProgramiv(program, GL_INFO_LOG_LENGTH);
      if (logLength > 1) {
        std::string log(static_cast<size_t>(logLength), '\0');
        gl.GetProgramInfoLog(program, logLength, log.data());
        qon::DebugLog("Renderer::EffectProgram: program did not link: %s\n", log.c_str());
      }
      gl.DeleteProgram(program);
    } else {
      program_ = program;
      // GL answers -1 for a name the linked program does not use, and CommitParameters skips such
      // uniforms.
      for (uint32_t i = 0; i < description_.uniformCount; ++i)
        if (uniforms_[i].type != kUniformNone) uniforms_[i].location = gl.GetUniformLocation(program, uniforms_[i].name);
    }
  }
  // Needed on success too: GL keeps an attached shader alive until its program is deleted.
  if (vertex) gl.DeleteShader(vertex);
  if (fragment) gl.DeleteShader(fragment);
  return program_ != 0;
}

EffectUniform* EffectProgram::Find(uint32_t id) {
  for (uint32_t i = 0; i < description_.uniformCount; ++i)
    if (uniforms_[i].id == id) return &uniforms_[i];
  return nullptr;
}

const EffectUniform* EffectProgram::Find(uint32_t id) const {
  for (uint32_t i = 0; i < description_.uniformCount; ++i)
    if (uniforms_[i].id == id) return &uniforms_[i];
  return nullptr;
}

void EffectProgram::SetFloat(uint32_t id, float value) {
  EffectUniform* uniform = Find(id);
  if (!uniform) return;
  // Writes the first float of the slot only: on a vec4 the other three keep their values, and a
  // slot of size 0 is not touched.
  if (uniform->valueSize >= sizeof(float)) std::memcpy(&values_[uniform->valueOffset], &value, sizeof(float));
  uniform->dirty = true;
}

// The size comes from the uniform, not the caller, so values must hold that much: 16 floats for a
// mat4.
void EffectProgram::SetValue(uint32_t id, const float* values) {
  EffectUniform* uniform = Find(id);
  if (!uniform) return;
  if (uniform->valueSize) std::memcpy(&values_[uniform->valueOffset], values, uniform->valueSize);
  uniform->dirty = true;
}

// The pointer leads into values_ and is good only until the block is freed or rebuilt.
const float* EffectProgram::GetValue(uint32_t id) const {
  const EffectUniform* uniform = Find(id);
  if (uniform == nullptr || uniform->valueSize == 0) return nullptr;
  return reinterpret_cast<const float*>(values_.data() + uniform->valueOffset);
}

TextureRecord* EffectProgram::GetTexture(uint32_t id) const {
  const EffectUniform* uniform = Find(id);
  return uniform != nullptr ? uniform->texture : nullptr;
}

// Keeps the bare pointer, so the record must still exist at every later commit that uses it.
void EffectProgram::SetTexture(uint32_t id, TextureRecord* texture) {
  EffectUniform* uniform = Find(id);
  if (!uniform) return;
  uniform->texture = texture;
  uniform->dirty = true;
}

// The effect becomes current even without a program, so a Begin that returned false still needs
// its End.
bool EffectProgram::Begin() {
  g_currentEffect = this;
  const EffectParameterIds& ids = ParameterIds();
  if (builtIns_ & (1u << 0)) SetValue(ids.world, GetMatrix(kMatrixWorld).data());
  if (builtIns_ & (1u << 1)) SetValue(ids.projection, GetMatrix(kMatrixProjection).data());
  if (builtIns_ & (1u << 3)) SetFloat(ids.time, g_rendererTime);
  if (builtIns_ & (1u << 4)) SetFloat(ids.deltaTime, g_rendererDeltaTime);
  if (!program_) return false;
  Gl().UseProgram(program_);
  return true;
}

void EffectProgram::End() {
  Gl().UseProgram(0);
  g_currentEffect = nullptr;
}

void EffectProgram::SendTexture(const EffectUniform& uniform) {
  GlApi& gl = Gl();
  // The sprite's own picture reads unit 0, where texture binding puts it; a
  // further texture is bound to its own unit here, and unit 0 is made active
  // again before returning.
  gl.Uniform1i(uniform.location, uniform.unit);
  TextureRecord* texture = uniform.texture;
  if (uniform.unit != 0) {
    gl.ActiveTexture(GL_TEXTURE0 + uniform.unit);
    gl.BindTexture(GL_TEXTURE_2D, texture != nullptr ? texture->glName : 0);
  }
  // Texture parameters go to whatever is bound, so on a further unit they are sent only if a real
  // texture was bound above.
  if (texture != nullptr && (uniform.unit == 0 || texture->glName != 0)) SendSamplerState(uniform, *texture);
  if (uniform.unit != 0) gl.ActiveTexture(GL_TEXTURE0);
}

// GL keeps these settings per texture, so the last sent ones are remembered in the record and not
// in the effect; effects sharing a texture send only the differences.
void EffectProgram::SendSamplerState(const EffectUniform& uniform, TextureRecord& textureRecord) {
  GlApi& gl = Gl();
  TextureRecord* texture = &textureRecord;
  GLenum minFilter = GL_NEAREST, magFilter = GL_NEAREST, mipFilter = GL_NEAREST;
  GLenum wrapS = GL_CLAMP_TO_EDGE, wrapT = GL_CLAMP_TO_EDGE;
  // An index outside the table, such as kNoSamplerState, keeps nearest filtering and clamped
  // wrapping.
  if (uniform.samplerIndex < description_.samplerCount) {
    const EffectSamplerState& s = description_.samplers[uniform.samplerIndex];
    auto filter = [](uint32_t code) -> GLenum { return code == kSamplerFilterLinear ? GL_LINEAR : GL_NEAREST; };
    auto wrap = [](uint32_t code) -> GLenum { return code == kSamplerWrapRepeat ? GL_REPEAT : GL_CLAMP_TO_EDGE; };
    minFilter = filter(s.minFilter);
    magFilter = filter(s.magFilter);
    mipFilter = filter(s.mipFilter);
    wrapS = wrap(s.wrapS);
    wrapT = wrap(s.wrapT);
  }
  if (texture->minFilter != minFilter || texture->mipFilter != mipFilter) {
    texture->minFilter = minFilter;
    texture->mipFilter = mipFilter;
    GLenum value = minFilter;
    // GL has one minification setting for filtering within and between levels. A mipmap filter on
    // a texture without mipmaps would make it incomplete, so such a texture gets the plain one.
    if (texture->HasMipmaps()) {
      if (minFilter == GL_LINEAR) value = mipFilter == GL_LINEAR ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST;
      else value = mipFilter == GL_LINEAR ? GL_NEAREST_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST;
    }
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(value));
  }
  if (texture->magFilter != magFilter) {
    texture->magFilter = magFilter;
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(magFilter));
  }
  if (texture->wrapS != wrapS) {
    texture->wrapS = wrapS;
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(wrapS));
  }
  if (texture->wrapT != wrapT) {
    texture->wrapT = wrapT;
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(wrapT));
  }
}

// Uniform calls act on the program in use, hence the test that this effect is still current.
void EffectProgram::CommitParameters() {
  if (g_currentEffect != this || !program_) return;
  GlApi& gl = Gl();
  for (uint32_t i = 0; i < description_.uniformCount; ++i) {
    EffectUniform& uniform = uniforms_[i];
    // A texture on its own unit is bound again on every commit: another
    // effect may have bound its own texture to that unit since.
    const bool ownUnit = uniform.type == kUniformTexture && uniform.unit != 0;
    if (uniform.location >= 0 && (uniform.dirty || ownUnit)) {
      const auto* v = reinterpret_cast<const float*>(values_.data() + uniform.valueOffset);
      switch (uniform.type) {
        case kUniformFloat: gl.Uniform1f(uniform.location, *v); break;
        case kUniformVec2: gl.Uniform2fv(uniform.location, v); break;
        case kUniformVec3: gl.Uniform3fv(uniform.location, v); break;
        case kUniformVec4: gl.Uniform4fv(uniform.location, v); break;
        case kUniformMat2: gl.UniformMatrix2fv(uniform.location, v); break;
        case kUniformMat3: gl.UniformMatrix3fv(uniform.location, v); break;
        case kUniformMat4: gl.UniformMatrix4fv(uniform.location, v); break;
        case kUniformTexture: SendTexture(uniform); break;
        default: break;
      }
    }
    uniform.dirty = false;
  }
}

}  // namespace Renderer
