#pragma once
// A GL layer over another (the one current when a frame begins) that sums up
// everything a frame sends GL which could change a pixel: state, uniforms,
// bound objects, uploaded bytes, clears and draws, in order, as one 64-bit
// signature. Two frames with the same signature that start from the same
// textures and targets draw the same picture. While it checks only, clears
// and draws are dropped (everything else still reaches GL, so state, objects
// and uploads stay as a drawn frame leaves them): the frame costs the
// rasteriser nothing. Main thread, like all GL.

#include <cstddef>
#include <cstdint>

#include "render/gl_api.h"

namespace Renderer {

class FrameSignatureGlApi final : public GlApi {
 public:
  // Starts a signature over the current layer and becomes the current layer.
  // `checkOnly`: clears and draws are dropped.
  void Begin(bool checkOnly);
  // Puts the layer of before back; the frame's signature.
  uint64_t End();
  bool IsActive() const { return inner_ != nullptr; }
  // How many frames so far were only checked, process-wide. After such a
  // frame a target may hold less than its owner last drew into it: an owner
  // that keeps track of what its targets hold starts over when this changes.
  static uint32_t CheckedFrames();

  bool InitExtensions() override;

  void Viewport(GLint x, GLint y, GLsizei width, GLsizei height) override;
  void Scissor(GLint x, GLint y, GLsizei width, GLsizei height) override;
  void ClearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a) override;
  void ClearDepth(GLdouble depth) override;
  void Clear(GLbitfield mask) override;
  void DepthFunc(GLenum func) override;
  void DepthMask(GLboolean flag) override;
  void ColorMask(GLboolean r, GLboolean g, GLboolean b, GLboolean a) override;
  void Enable(GLenum cap) override;
  void Disable(GLenum cap) override;
  void Hint(GLenum target, GLenum mode) override;
  void BlendFunc(GLenum source, GLenum destination) override;
  void BlendEquation(GLenum mode) override;
  void DrawArrays(GLenum mode, GLint first, GLsizei count) override;
  void Finish() override;
  void PixelStorei(GLenum name, GLint value) override;
  void ReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                  void* pixels) override;
  GLenum GetError() override;

  GLuint GenTexture() override;
  void DeleteTexture(GLuint name) override;
  void ActiveTexture(GLenum unit) override;
  void BindTexture(GLenum target, GLuint name) override;
  void TexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLenum format,
                  GLenum type, const void* pixels) override;
  void CompressedTexImage2D(GLenum target, GLint level, GLenum internalFormat, GLsizei width, GLsizei height,
                            GLsizei imageSize, const void* data) override;
  void TexParameteri(GLenum target, GLenum name, GLint value) override;
  void GetTexImage(GLenum target, GLint level, GLenum format, GLenum type, void* pixels) override;

  GLuint GenFramebuffer() override;
  void DeleteFramebuffer(GLuint name) override;
  void BindFramebuffer(GLenum target, GLuint name) override;
  void FramebufferTexture2D(GLenum target, GLenum attachment, GLenum textureTarget, GLuint texture,
                            GLint level) override;
  void FramebufferRenderbuffer(GLenum target, GLenum attachment, GLenum renderbufferTarget,
                               GLuint renderbuffer) override;
  GLuint GenRenderbuffer() override;
  void DeleteRenderbuffer(GLuint name) override;
  void BindRenderbuffer(GLenum target, GLuint name) override;
  void RenderbufferStorage(GLenum target, GLenum internalFormat, GLsizei width, GLsizei height) override;

  GLuint GenBuffer() override;
  void DeleteBuffer(GLuint name) override;
  void BindBuffer(GLenum target, GLuint name) override;
  void BufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage) override;
  void BufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data) override;
  GLuint GenVertexArray() override;
  void BindVertexArray(GLuint name) override;
  void DeleteVertexArray(GLuint name) override;
  void VertexAttribPointer(GLuint location, GLint components, GLenum type, GLboolean normalised, GLsizei stride,
                           const void* pointer) override;
  void EnableVertexAttribArray(GLuint location) override;
  void DisableVertexAttribArray(GLuint location) override;

  GLuint CreateShader(GLenum kind) override;
  void ShaderSource(GLuint shader, const char* text, GLint length) override;
  void CompileShader(GLuint shader) override;
  GLint GetShaderiv(GLuint shader, GLenum name) override;
  void GetShaderInfoLog(GLuint shader, GLsizei capacity, char* log) override;
  void DeleteShader(GLuint shader) override;
  GLuint CreateProgram() override;
  void AttachShader(GLuint program, GLuint shader) override;
  void BindAttribLocation(GLuint program, GLuint location, const char* name) override;
  void LinkProgram(GLuint program) override;
  GLint GetProgramiv(GLuint program, GLenum name) override;
  void GetProgramInfoLog(GLuint program, GLsizei capacity, char* log) override;
  void DeleteProgram(GLuint program) override;
  GLint GetUniformLocation(GLuint program, const char* name) override;
  void UseProgram(GLuint program) override;
  void Uniform1f(GLint location, GLfloat value) override;
  void Uniform1i(GLint location, GLint value) override;
  void Uniform2fv(GLint location, const GLfloat* values) override;
  void Uniform3fv(GLint location, const GLfloat* values) override;
  void Uniform4fv(GLint location, const GLfloat* values) override;
  void UniformMatrix2fv(GLint location, const GLfloat* values) override;
  void UniformMatrix3fv(GLint location, const GLfloat* values) override;
  void UniformMatrix4fv(GLint location, const GLfloat* values) override;

 private:
  void Mix(const void* bytes, size_t count);
  // The call's code and its arguments, each widened to 64 bits.
  template <typename... Args>
  void Call(uint32_t code, Args... args) {
    const uint64_t words[] = {uint64_t{code}, static_cast<uint64_t>(args)...};
    Mix(words, sizeof(words));
  }

  GlApi* inner_ = nullptr;
  bool checkOnly_ = false;
  uint64_t hash_ = 0;
  uint64_t unique_ = 0;  // feeds calls whose bytes cannot be summed: such a frame never matches another
};

}  // namespace Renderer
