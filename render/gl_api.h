/*
 * Declares an abstract class with one pure virtual method per GL operation the renderer uses, and
 * two free functions that read and replace the active implementation. Callers fetch the current
 * object through Gl() and call it directly. Signatures are simpler than GL's own: objects are
 * generated and deleted one at a time, and single-integer queries return their value. GL's own
 * state still links the calls, so a bind or UseProgram decides what later upload, parameter and
 * uniform calls act on.
 */
#pragma once
// The one door to OpenGL. Every GL call of the renderer goes through the
// process-wide GlApi, so that tests can swap in a recorder and check exact call
// sequences without a context. GL runs on the main thread only: nothing here is
// locked, and decoding threads never touch it.

#include <GL/glew.h>

#include <cstdint>

namespace Renderer {

// A new method here is pure virtual, so each concrete implementation must gain an override before
// it can be instantiated.
class GlApi {
 public:
  virtual ~GlApi() = default;

  // Returns false when loading failed; the context must already be current on the calling thread.
  virtual bool InitExtensions() = 0;  // loads the entry points; called once a context exists

  // State and frame.
  virtual void Viewport(GLint x, GLint y, GLsizei width, GLsizei height) = 0;
  virtual void Scissor(GLint x, GLint y, GLsizei width, GLsizei height) = 0;
  virtual void ClearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a) = 0;
  virtual void ClearDepth(GLdouble depth) = 0;
  // GL applies the scissor box, colour mask and depth mask to clears too, so a leftover mask can
  // leave parts of the target untouched.
  virtual void Clear(GLbitfield mask) = 0;
  virtual void DepthFunc(GLenum func) = 0;
  virtual void DepthMask(GLboolean flag) = 0;
  virtual void ColorMask(GLboolean r, GLboolean g, GLboolean b, GLboolean a) = 0;
  virtual void Enable(GLenum cap) = 0;
  virtual void Disable(GLenum cap) = 0;
  virtual void Hint(GLenum target, GLenum mode) = 0;
  virtual void BlendFunc(GLenum source, GLenum destination) = 0;
  virtual void BlendEquation(GLenum mode) = 0;
  virtual void DrawArrays(GLenum mode, GLint first, GLsizei count) = 0;
  virtual void Finish() = 0;
  virtual void PixelStorei(GLenum name, GLint value) = 0;
  virtual void ReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                          void* pixels) = 0;
  // Reading an error also resets it, so a check reports errors raised since the previous check,
  // not just by the last call.
  virtual GLenum GetError() = 0;

  // Textures.
  virtual GLuint GenTexture() = 0;
  virtual void DeleteTexture(GLuint name) = 0;
  virtual void ActiveTexture(GLenum unit) = 0;
  virtual void BindTexture(GLenum target, GLuint name) = 0;
  // There is no border argument. A null pixels pointer reserves storage and leaves its contents
  // undefined.
  virtual void TexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height,
                          GLenum format, GLenum type, const void* pixels) = 0;
  // imageSize must match the block count exactly: a 6 x 6 DXT1 level covers 2 x 2 blocks of 8
  // bytes, so 32.
  virtual void CompressedTexImage2D(GLenum target, GLint level, GLenum internalFormat, GLsizei width,
                                    GLsizei height, GLsizei imageSize, const void* data) = 0;
  virtual void TexParameteri(GLenum target, GLenum name, GLint value) = 0;
  virtual void GetTexImage(GLenum target, GLint level, GLenum format, GLenum type, void* pixels) = 0;

  // Framebuffers and renderbuffers.
  virtual GLuint GenFramebuffer() = 0;
  virtual void DeleteFramebuffer(GLuint name) = 0;
  virtual void BindFramebuffer(GLenum target, GLuint name) = 0;
  virtual void FramebufferTexture2D(GLenum target, GLenum attachment, GLenum textureTarget, GLuint texture,
                                    GLint level) = 0;
  virtual void FramebufferRenderbuffer(GLenum target, GLenum attachment, GLenum renderbufferTarget,
                                       GLuint renderbuffer) = 0;
  virtual GLuint GenRenderbuffer() = 0;
  virtual void DeleteRenderbuffer(GLuint name) = 0;
  virtual void BindRenderbuffer(GLenum target, GLuint name) = 0;
  virtual void RenderbufferStorage(GLenum target, GLenum internalFormat, GLsizei width, GLsizei height) = 0;

  // Buffers, vertex arrays and attributes.
  virtual GLuint GenBuffer() = 0;
  virtual void DeleteBuffer(GLuint name) = 0;
  virtual void BindBuffer(GLenum target, GLuint name) = 0;
  virtual void BufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage) = 0;
  virtual void BufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data) = 0;
  virtual GLuint GenVertexArray() = 0;
  virtual void BindVertexArray(GLuint name) = 0;
  virtual void DeleteVertexArray(GLuint name) = 0;
  // With a buffer bound to GL_ARRAY_BUFFER, pointer is a byte offset into it, not an address.
  virtual void VertexAttribPointer(GLuint location, GLint components, GLenum type, GLboolean normalised,
                                   GLsizei stride, const void* pointer) = 0;
  virtual void EnableVertexAttribArray(GLuint location) = 0;
  virtual void DisableVertexAttribArray(GLuint location) = 0;

  // Shaders, programs and uniforms.
  virtual GLuint CreateShader(GLenum kind) = 0;
  virtual void ShaderSource(GLuint shader, const char* text, GLint length) = 0;
  virtual void CompileShader(GLuint shader) = 0;
  virtual GLint GetShaderiv(GLuint shader, GLenum name) = 0;
  virtual void GetShaderInfoLog(GLuint shader, GLsizei capacity, char* log) = 0;
  virtual void DeleteShader(GLuint shader) = 0;
  virtual GLuint CreateProgram() = 0;
  virtual void AttachShader(GLuint program, GLuint shader) = 0;
  // Takes effect at the next LinkProgram, so it must come before linking.
  virtual void BindAttribLocation(GLuint program, GLuint location, const char* name) = 0;
  virtual void LinkProgram(GLuint program) = 0;
  virtual GLint GetProgramiv(GLuint program, GLenum name) = 0;
  virtual void GetProgramInfoLog(GLuint program, GLsizei capacity, char* log) = 0;
  virtual void DeleteProgram(GLuint program) = 0;
  // Gives -1 for a name that is not an active uniform; GL silently ignores uniform writes to
  // location -1.
  virtual GLint GetUniformLocation(GLuint program, const char* name) = 0;
  virtual void UseProgram(GLuint program) = 0;
  // The uniform setters write to the program last passed to UseProgram, which is why they take no
  // program argument.
  virtual void Uniform1f(GLint location, GLfloat value) = 0;
  virtual void Uniform1i(GLint location, GLint value) = 0;
  virtual void Uniform2fv(GLint location, const GLfloat* values) = 0;
  virtual void Uniform3fv(GLint location, const GLfloat* values) = 0;
  virtual void Uniform4fv(GLint location, const GLfloat* values) = 0;
  virtual void UniformMatrix2fv(GLint location, const GLfloat* values) = 0;
  virtual void UniformMatrix3fv(GLint location, const GLfloat* values) = 0;
  virtual void UniformMatrix4fv(GLint location, const GLfloat* values) = 0;
};

// Fetch it afresh for each use: a reference kept across SetGlApi still names the previous layer.
GlApi& Gl();                 // the current layer; the GLEW implementation unless a test replaced it
// The object must outlive its time as the current layer, because its address is kept.
void SetGlApi(GlApi* api);   // null restores the GLEW implementation; the caller keeps ownership

}  // namespace Renderer
