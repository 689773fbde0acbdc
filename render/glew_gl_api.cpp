/*
 * Implements the GL layer by forwarding to the functions GLEW loads, and holds the process-wide
 * pointer that selects the active layer. Gl() follows that pointer, which starts at the built-in
 * object and moves when SetGlApi is called. InitExtensions has to succeed before the newer entry
 * points are used. The forwarders keep no state and check no arguments, so errors stay in GL until
 * GetError is called. Where GL takes arrays or out-parameters, they adapt these to single values.
 */
#include "render/glew_gl_api.h"

namespace Renderer {

namespace {
// Lives for the whole process, so it is there to fall back on whenever no other layer is set.
GlewGlApi g_glew;
// Never null: it starts at g_glew, and SetGlApi replaces a null argument with the same address.
// Gl() can therefore dereference it unchecked.
GlApi* g_current = &g_glew;
}  // namespace

GlApi& Gl() { return *g_current; }
// The former layer is neither deleted nor told; calls already made through it are not replayed on
// the new one.
void SetGlApi(GlApi* api) { g_current = api ? api : &g_glew; }

// Needs a current context, both for glewInit and for the error loop after it.
bool GlewGlApi::InitExtensions() {
  // Core-profile contexts list no extensions the old way; without this GLEW
  // would leave the entry points beyond 1.1 unloaded.
  glewExperimental = GL_TRUE;
  // The result is saved before the errors are drained, so the return value reflects glewInit
  // alone. Without the draining, the first later GetError would report a fault that its own caller
  // did not cause.
  const bool ok = glewInit() == GLEW_OK;
  // glewInit probes with a call that a core profile rejects; drop that error.
  while (glGetError() != GL_NO_ERROR) {
  }
  return ok;
}

void GlewGlApi::Viewport(GLint x, GLint y, GLsizei w, GLsizei h) { glViewport(x, y, w, h); }
void GlewGlApi::Scissor(GLint x, GLint y, GLsizei w, GLsizei h) { glScissor(x, y, w, h); }
void GlewGlApi::ClearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a) { glClearColor(r, g, b, a); }
void GlewGlApi::ClearDepth(GLdouble depth) { glClearDepth(depth); }
void GlewGlApi::Clear(GLbitfield mask) { glClear(mask); }
void GlewGlApi::DepthFunc(GLenum func) { glDepthFunc(func); }
void GlewGlApi::DepthMask(GLboolean flag) { glDepthMask(flag); }
void GlewGlApi::ColorMask(GLboolean r, GLboolean g, GLboolean b, GLboolean a) { glColorMask(r, g, b, a); }
void GlewGlApi::Enable(GLenum cap) { glEnable(cap); }
void GlewGlApi::Disable(GLenum cap) { glDisable(cap); }
void GlewGlApi::Hint(GLenum target, GLenum mode) { glHint(target, mode); }
void GlewGlApi::BlendFunc(GLenum source, GLenum destination) { glBlendFunc(source, destination); }
void GlewGlApi::BlendEquation(GLenum mode) { glBlendEquation(mode); }
void GlewGlApi::DrawArrays(GLenum mode, GLint first, GLsizei count) { glDrawArrays(mode, first, count); }
void GlewGlApi::Finish() { glFinish(); }
void GlewGlApi::PixelStorei(GLenum name, GLint value) { glPixelStorei(name, value); }
// Writes through pixels, so the caller must provide room for h rows, each padded to the current
// pack alignment.
void GlewGlApi::ReadPixels(GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type, void* pixels) {
  glReadPixels(x, y, w, h, format, type, pixels);
}
GLenum GlewGlApi::GetError() { return glGetError(); }

// GL generates names into an array; here it is an array of one. Starting at 0, the name that
// stands for no object, keeps the result defined if GL writes nothing.
GLuint GlewGlApi::GenTexture() {
  GLuint name = 0;
  glGenTextures(1, &name);
  return name;
}
// The parameter's own address serves as a one-element array. GL ignores the name 0, so deleting an
// unset texture does nothing.
void GlewGlApi::DeleteTexture(GLuint name) { glDeleteTextures(1, &name); }
void GlewGlApi::ActiveTexture(GLenum unit) { glActiveTexture(unit); }
void GlewGlApi::BindTexture(GLenum target, GLuint name) { glBindTexture(target, name); }
void GlewGlApi::TexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei w, GLsizei h, GLenum format,
                           GLenum type, const void* pixels) {
  // The literal 0 is the border, the one value a core profile accepts.
  glTexImage2D(target, level, internalFormat, w, h, 0, format, type, pixels);
}
void GlewGlApi::CompressedTexImage2D(GLenum target, GLint level, GLenum internalFormat, GLsizei w, GLsizei h,
                                     GLsizei imageSize, const void* data) {
  // Again a border of 0; imageSize follows it and counts bytes, not blocks.
  glCompressedTexImage2D(target, level, internalFormat, w, h, 0, imageSize, data);
}
void GlewGlApi::TexParameteri(GLenum target, GLenum name, GLint value) { glTexParameteri(target, name, value); }
void GlewGlApi::GetTexImage(GLenum target, GLint level, GLenum format, GLenum type, void* pixels) {
  glGetTexImage(target, level, format, type, pixels);
}

// The name becomes a real framebuffer object when it is first bound.
GLuint GlewGlApi::GenFramebuffer() {
  GLuint name = 0;
  glGenFramebuffers(1, &name);
  return name;
}
void GlewGlApi::DeleteFramebuffer(GLuint name) { glDeleteFramebuffers(1, &name); }
void GlewGlApi::BindFramebuffer(GLenum target, GLuint name) { glBindFramebuffer(target, name); }
void GlewGlApi::FramebufferTexture2D(GLenum target, GLenum attachment, GLenum textureTarget, GLuint texture,
                                     GLint level) {
  // An attachment refers to one mip level of the texture; texture 0 detaches what was there.
  glFramebufferTexture2D(target, attachment, textureTarget, texture, level);
}
void GlewGlApi::FramebufferRenderbuffer(GLenum target, GLenum attachment, GLenum renderbufferTarget,
                                        GLuint renderbuffer) {
  glFramebufferRenderbuffer(target, attachment, renderbufferTarget, renderbuffer);
}
GLuint GlewGlApi::GenRenderbuffer() {
  GLuint name = 0;
  glGenRenderbuffers(1, &name);
  return name;
}
void GlewGlApi::DeleteRenderbuffer(GLuint name) { glDeleteRenderbuffers(1, &name); }
void GlewGlApi::BindRenderbuffer(GLenum target, GLuint name) { glBindRenderbuffer(target, name); }
void GlewGlApi::RenderbufferStorage(GLenum target, GLenum internalFormat, GLsizei w, GLsizei h) {
  glRenderbufferStorage(target, internalFormat, w, h);
}

GLuint GlewGlApi::GenBuffer() {
  GLuint name = 0;
  glGenBuffers(1, &name);
  return name;
}
void GlewGlApi::DeleteBuffer(GLuint name) { glDeleteBuffers(1, &name); }
void GlewGlApi::BindBuffer(GLenum target, GLuint name) { glBindBuffer(target, name); }
void GlewGlApi::BufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
  // Replaces the buffer's whole store, so earlier contents are lost even when the size stays the
  // same.
  glBufferData(target, size, data, usage);
}
void GlewGlApi::BufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data) {
  // GL takes offset before size, both in bytes, and the range must lie inside the store made by
  // BufferData.
  glBufferSubData(target, offset, size, data);
}
// Vertex arrays are beyond GL 1.1, so this needs the pointers loaded by InitExtensions.
GLuint GlewGlApi::GenVertexArray() {
  GLuint name = 0;
  glGenVertexArrays(1, &name);
  return name;
}
void GlewGlApi::BindVertexArray(GLuint name) { glBindVertexArray(name); }
void GlewGlApi::DeleteVertexArray(GLuint name) { glDeleteVertexArrays(1, &name); }
void GlewGlApi::VertexAttribPointer(GLuint location, GLint components, GLenum type, GLboolean normalised,
                                    GLsizei stride, const void* pointer) {
  glVertexAttribPointer(location, components, type, normalised, stride, pointer);
}
void GlewGlApi::EnableVertexAttribArray(GLuint location) { glEnableVertexAttribArray(location); }
void GlewGlApi::DisableVertexAttribArray(GLuint location) { glDisableVertexAttribArray(location); }

GLuint GlewGlApi::CreateShader(GLenum kind) { return glCreateShader(kind); }
void GlewGlApi::ShaderSource(GLuint shader, const char* text, GLint length) {
  // Passes one string with its length, so the text needs no terminator. GL copies it, and the
  // caller may free it on return.
  glShaderSource(shader, 1, &text, &length);
}
void GlewGlApi::CompileShader(GLuint shader) { glCompileShader(shader); }
GLint GlewGlApi::GetShaderiv(GLuint shader, GLenum name) {
  // Stays 0 if GL rejects the query, which for GL_COMPILE_STATUS reads as a failed compile.
  GLint value = 0;
  glGetShaderiv(shader, name, &value);
  return value;
}
void GlewGlApi::GetShaderInfoLog(GLuint shader, GLsizei capacity, char* log) {
  // The null asks GL not to report the written length; the log is zero-terminated within capacity.
  glGetShaderInfoLog(shader, capacity, nullptr, log);
}
void GlewGlApi::DeleteShader(GLuint shader) { glDeleteShader(shader); }
GLuint GlewGlApi::CreateProgram() { return glCreateProgram(); }
void GlewGlApi::AttachShader(GLuint program, GLuint shader) { glAttachShader(program, shader); }
void GlewGlApi::BindAttribLocation(GLuint program, GLuint location, const char* name) {
  glBindAttribLocation(program, location, name);
}
void GlewGlApi::LinkProgram(GLuint program) { glLinkProgram(program); }
GLint GlewGlApi::GetProgramiv(GLuint program, GLenum name) {
  // Room for one integer, so this suits queries with a single result, such as GL_LINK_STATUS or
  // GL_INFO_LOG_LENGTH.
  GLint value = 0;
  glGetProgramiv(program, name, &value);
  return value;
}
void GlewGlApi::GetProgramInfoLog(GLuint program, GLsizei capacity, char* log) {
  glGetProgramInfoLog(program, capacity, nullptr, log);
}
void GlewGlApi::DeleteProgram(GLuint program) { glDeleteProgram(program); }
GLint GlewGlApi::GetUniformLocation(GLuint program, const char* name) { return glGetUniformLocation(program, name); }
void GlewGlApi::UseProgram(GLuint program) { glUseProgram(program); }
void GlewGlApi::Uniform1f(GLint location, GLfloat value) { glUniform1f(location, value); }
void GlewGlApi::Uniform1i(GLint location, GLint value) { glUniform1i(location, value); }
// The count of 1 means one vector, not one float: two floats are read here, three and four in the
// next two.
void GlewGlApi::Uniform2fv(GLint location, const GLfloat* values) { glUniform2fv(location, 1, values); }
void GlewGlApi::Uniform3fv(GLint location, const GLfloat* values) { glUniform3fv(location, 1, values); }
void GlewGlApi::Uniform4fv(GLint location, const GLfloat* values) { glUniform4fv(location, 1, values); }
void GlewGlApi::UniformMatrix2fv(GLint location, const GLfloat* values) {
  // GL_FALSE means no transposing: the four floats are taken column by column.
  glUniformMatrix2fv(location, 1, GL_FALSE, values);
}
void GlewGlApi::UniformMatrix3fv(GLint location, const GLfloat* values) {
  glUniformMatrix3fv(location, 1, GL_FALSE, values);
}
void GlewGlApi::UniformMatrix4fv(GLint location, const GLfloat* values) {
  // Reads 16 floats by columns, so a translation belongs in elements 12 to 14.
  glUniformMatrix4fv(location, 1, GL_FALSE, values);
}

}  // namespace Renderer
