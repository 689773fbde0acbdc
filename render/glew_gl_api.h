/*
 * Declares the concrete GL layer, an override for each operation of the abstract interface and no
 * data of its own. What a call acts on is held by the current GL context, so bindings and enabled
 * flags persist between calls and are shared by all users of that context. InitExtensions comes
 * first; after it the usual path is to create an object, bind it, fill it, and then draw or read
 * back.
 */
#pragma once
// The real GL layer: straight calls into the entry points that GLEW loads.
// PixelCountingGlApi builds on it.

#include "render/gl_api.h"

namespace Renderer {

// Subclasses can override a few methods and inherit plain forwarding for the rest. Having no
// fields, two instances differ in nothing but their type.
class GlewGlApi : public GlApi {
 public:
  // Until this has run, entry points beyond GL 1.1 are unset function pointers.
  bool InitExtensions() override;

  void Viewport(GLint x, GLint y, GLsizei width, GLsizei height) override;
  // Has an effect only while GL_SCISSOR_TEST is enabled; x and y count from the lower left corner.
  void Scissor(GLint x, GLint y, GLsizei width, GLsizei height) override;
  void ClearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a) override;
  void ClearDepth(GLdouble depth) override;
  void Clear(GLbitfield mask) override;
  void DepthFunc(GLenum func) override;
  // With GL_DEPTH_TEST disabled, GL writes no depth whatever this flag says.
  void DepthMask(GLboolean flag) override;
  void ColorMask(GLboolean r, GLboolean g, GLboolean b, GLboolean a) override;
  void Enable(GLenum cap) override;
  void Disable(GLenum cap) override;
  void Hint(GLenum target, GLenum mode) override;
  // One factor pair serves both colour and alpha.
  void BlendFunc(GLenum source, GLenum destination) override;
  // GL_MIN and GL_MAX ignore the blend factors.
  void BlendEquation(GLenum mode) override;
  void DrawArrays(GLenum mode, GLint first, GLsizei count) override;
  // Blocks until GL has completed all earlier commands, so it is costly inside a frame.
  void Finish() override;
  void PixelStorei(GLenum name, GLint value) override;
  void ReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                  void* pixels) override;
  GLenum GetError() override;

  GLuint GenTexture() override;
  void DeleteTexture(GLuint name) override;
  // Takes GL_TEXTURE0 + n, unlike a sampler uniform, which is set to n.
  void ActiveTexture(GLenum unit) override;
  void BindTexture(GLenum target, GLuint name) override;
  void TexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLenum format,
                  GLenum type, const void* pixels) override;
  void CompressedTexImage2D(GLenum target, GLint level, GLenum internalFormat, GLsizei width, GLsizei height,
                            GLsizei imageSize, const void* data) override;
  // Stored in the texture bound to target on the active unit, so bind first.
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
  // Sizes the renderbuffer currently bound and discards its former contents.
  void RenderbufferStorage(GLenum target, GLenum internalFormat, GLsizei width, GLsizei height) override;

  GLuint GenBuffer() override;
  void DeleteBuffer(GLuint name) override;
  void BindBuffer(GLenum target, GLuint name) override;
  void BufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage) override;
  void BufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data) override;
  GLuint GenVertexArray() override;
  // Attribute pointers and enabled arrays are recorded in the bound vertex array; a core profile
  // needs one bound for drawing.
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
  // A shader still attached to a program is only marked, and goes away once detached.
  void DeleteShader(GLuint shader) override;
  GLuint CreateProgram() override;
  void AttachShader(GLuint program, GLuint shader) override;
  void BindAttribLocation(GLuint program, GLuint location, const char* name) override;
  void LinkProgram(GLuint program) override;
  GLint GetProgramiv(GLuint program, GLenum name) override;
  void GetProgramInfoLog(GLuint program, GLsizei capacity, char* log) override;
  // A program in use stays alive until another one is made current.
  void DeleteProgram(GLuint program) override;
  GLint GetUniformLocation(GLuint program, const char* name) override;
  void UseProgram(GLuint program) override;
  void Uniform1f(GLint location, GLfloat value) override;
  // Also sets samplers, with the plain unit number: 0 for GL_TEXTURE0.
  void Uniform1i(GLint location, GLint value) override;
  void Uniform2fv(GLint location, const GLfloat* values) override;
  void Uniform3fv(GLint location, const GLfloat* values) override;
  void Uniform4fv(GLint location, const GLfloat* values) override;
  void UniformMatrix2fv(GLint location, const GLfloat* values) override;
  void UniformMatrix3fv(GLint location, const GLfloat* values) override;
  void UniformMatrix4fv(GLint location, const GLfloat* values) override;
};

}  // namespace Renderer
