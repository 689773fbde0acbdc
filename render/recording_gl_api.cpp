/*
 * Stands in for GL by turning calls into text entries in `calls`, in the order they arrive, so
 * nothing reaches a driver. What an entry leaves out goes into side lists in call order: uploaded
 * bytes in `uploads`, shader text in `shaderTexts`, and names and float values of uniforms in
 * lists of their own. Object names come from one counter per kind, so a test can predict them and
 * compare whole lists. Queries answer with fixed values or from `compileSucceeds` and
 * `linkSucceeds`, which lead the calling code into its success or failure path.
 */
#include "render/recording_gl_api.h"

#include <algorithm>
#include <cstring>

namespace Renderer {

namespace {
// Multiplies by 1000 and cuts towards zero: 0.5 becomes 500 and 0.0004 becomes 0, so values less
// than a thousandth apart can read as equal.
long long Bits(float value) {
  // Floats are recorded by their scaled value so that 0.5 and 1.0 read plainly.
  return static_cast<long long>(value * 1000.0f);
}
}  // namespace

// Compares whole entries, arguments included, so pass the same text that Text builds for the call;
// a bare function name finds only calls recorded without arguments.
size_t RecordingGlApi::Count(const std::string& call) const {
  return static_cast<size_t>(std::count(calls.begin(), calls.end(), call));
}

// Succeeds without looking anything up, so InitDevice can run with no GL context.
bool RecordingGlApi::InitExtensions() {
  calls.push_back(Text("InitExtensions"));
  return true;
}

void RecordingGlApi::Viewport(GLint x, GLint y, GLsizei w, GLsizei h) { calls.push_back(Text("Viewport", x, y, w, h)); }
void RecordingGlApi::Scissor(GLint x, GLint y, GLsizei w, GLsizei h) { calls.push_back(Text("Scissor", x, y, w, h)); }
// Colours and depths are recorded in thousandths.
void RecordingGlApi::ClearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
  calls.push_back(Text("ClearColor", Bits(r), Bits(g), Bits(b), Bits(a)));
}
void RecordingGlApi::ClearDepth(GLdouble depth) { calls.push_back(Text("ClearDepth", Bits(static_cast<float>(depth)))); }
void RecordingGlApi::Clear(GLbitfield mask) { calls.push_back(Text("Clear", mask)); }
void RecordingGlApi::DepthFunc(GLenum func) { calls.push_back(Text("DepthFunc", func)); }
void RecordingGlApi::DepthMask(GLboolean flag) { calls.push_back(Text("DepthMask", flag)); }
void RecordingGlApi::ColorMask(GLboolean r, GLboolean g, GLboolean b, GLboolean a) {
  calls.push_back(Text("ColorMask", r, g, b, a));
}
void RecordingGlApi::Enable(GLenum cap) { calls.push_back(Text("Enable", cap)); }
void RecordingGlApi::Disable(GLenum cap) { calls.push_back(Text("Disable", cap)); }
void RecordingGlApi::Hint(GLenum target, GLenum mode) { calls.push_back(Text("Hint", target, mode)); }
void RecordingGlApi::BlendFunc(GLenum s, GLenum d) { calls.push_back(Text("BlendFunc", s, d)); }
void RecordingGlApi::BlendEquation(GLenum mode) { calls.push_back(Text("BlendEquation", mode)); }
void RecordingGlApi::DrawArrays(GLenum mode, GLint first, GLsizei count) {
  calls.push_back(Text("DrawArrays", mode, first, count));
}
void RecordingGlApi::Finish() { calls.push_back(Text("Finish")); }
void RecordingGlApi::PixelStorei(GLenum name, GLint value) { calls.push_back(Text("PixelStorei", name, value)); }
// The unnamed last parameter is the caller's buffer. It is not written, so code that reads it
// afterwards finds what it held before the call.
void RecordingGlApi::ReadPixels(GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type, void*) {
  calls.push_back(Text("ReadPixels", x, y, w, h, format, type));
}
// Leaves no entry in `calls`, so polling for errors more or less often does not change a recorded
// list.
GLenum RecordingGlApi::GetError() { return GL_NO_ERROR; }

// The entry holds the name about to be given out and the counter moves on afterwards, so the
// recorded and the returned number agree. DeleteTexture does not wind the counter back. The other
// Gen and Create methods work the same way, each on its own counter.
GLuint RecordingGlApi::GenTexture() {
  calls.push_back(Text("GenTexture", nextTexture_));
  return nextTexture_++;
}
void RecordingGlApi::DeleteTexture(GLuint name) { calls.push_back(Text("DeleteTexture", name)); }
void RecordingGlApi::ActiveTexture(GLenum unit) { calls.push_back(Text("ActiveTexture", unit)); }
void RecordingGlApi::BindTexture(GLenum target, GLuint name) { calls.push_back(Text("BindTexture", target, name)); }
// The last field tells whether pixels were given. Null only asks GL for storage and adds nothing
// to `uploads`, so the position of an upload need not match that of its call.
void RecordingGlApi::TexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei w, GLsizei h,
                                GLenum format, GLenum type, const void* pixels) {
  calls.push_back(Text("TexImage2D", target, level, internalFormat, w, h, format, type, pixels != nullptr));
  if (pixels) {
    // Only the formats the renderer uploads are measured; GL's unpack alignment is 1.
    size_t bytesPerPixel = 4;
    // The packed types are tested first because a 5-6-5 upload has format GL_RGB too: a 4x4 level
    // holds 16 * 2 = 32 bytes, and choosing by format would read 48, past the end of the caller's
    // pixels.
    if (type == GL_UNSIGNED_SHORT_5_6_5 || type == GL_UNSIGNED_SHORT_4_4_4_4) bytesPerPixel = 2;
    else if (format == GL_RGB) bytesPerPixel = 3;
    else if (format == GL_RED) bytesPerPixel = 1;
    else if (format == GL_RG) bytesPerPixel = 2;
    const auto* bytes = static_cast<const uint8_t*>(pixels);
    // Widening w first keeps the product from being computed as int. The bytes are copied, so they
    // can still be compared after the caller has freed its buffer.
    uploads.emplace_back(bytes, bytes + static_cast<size_t>(w) * h * bytesPerPixel);
  }
}
// The size is the caller's and is not worked out from w and h, so a test sees the exact count
// meant for GL: a 6x6 level at 8 bytes per block should show 2 * 2 * 8 = 32. `data` must hold
// imageSize bytes.
void RecordingGlApi::CompressedTexImage2D(GLenum target, GLint level, GLenum internalFormat, GLsizei w, GLsizei h,
                                          GLsizei imageSize, const void* data) {
  calls.push_back(Text("CompressedTexImage2D", target, level, internalFormat, w, h, imageSize));
  const auto* bytes = static_cast<const uint8_t*>(data);
  uploads.emplace_back(bytes, bytes + imageSize);
}
void RecordingGlApi::TexParameteri(GLenum target, GLenum name, GLint value) {
  calls.push_back(Text("TexParameteri", target, name, value));
}
void RecordingGlApi::GetTexImage(GLenum target, GLint level, GLenum format, GLenum type, void*) {
  calls.push_back(Text("GetTexImage", target, level, format, type));
}

// Counted apart from textures and renderbuffers, so one number can stand for an object of each
// kind; the function name in the entry tells them apart.
GLuint RecordingGlApi::GenFramebuffer() {
  calls.push_back(Text("GenFramebuffer", nextFramebuffer_));
  return nextFramebuffer_++;
}
void RecordingGlApi::DeleteFramebuffer(GLuint name) { calls.push_back(Text("DeleteFramebuffer", name)); }
void RecordingGlApi::BindFramebuffer(GLenum target, GLuint name) {
  calls.push_back(Text("BindFramebuffer", target, name));
}
void RecordingGlApi::FramebufferTexture2D(GLenum target, GLenum attachment, GLenum textureTarget, GLuint texture,
                                          GLint level) {
  calls.push_back(Text("FramebufferTexture2D", target, attachment, textureTarget, texture, level));
}
void RecordingGlApi::FramebufferRenderbuffer(GLenum target, GLenum attachment, GLenum renderbufferTarget,
                                             GLuint renderbuffer) {
  calls.push_back(Text("FramebufferRenderbuffer", target, attachment, renderbufferTarget, renderbuffer));
}
GLuint RecordingGlApi::GenRenderbuffer() {
  calls.push_back(Text("GenRenderbuffer", nextRenderbuffer_));
  return nextRenderbuffer_++;
}
void RecordingGlApi::DeleteRenderbuffer(GLuint name) { calls.push_back(Text("DeleteRenderbuffer", name)); }
void RecordingGlApi::BindRenderbuffer(GLenum target, GLuint name) {
  calls.push_back(Text("BindRenderbuffer", target, name));
}
void RecordingGlApi::RenderbufferStorage(GLenum target, GLenum internalFormat, GLsizei w, GLsizei h) {
  calls.push_back(Text("RenderbufferStorage", target, internalFormat, w, h));
}

GLuint RecordingGlApi::GenBuffer() {
  calls.push_back(Text("GenBuffer", nextBuffer_));
  return nextBuffer_++;
}
void RecordingGlApi::DeleteBuffer(GLuint name) { calls.push_back(Text("DeleteBuffer", name)); }
void RecordingGlApi::BindBuffer(GLenum target, GLuint name) { calls.push_back(Text("BindBuffer", target, name)); }
// A null pointer only reserves storage: the entry notes it and `uploads` gets nothing. Otherwise
// the bytes join the same list as texture data.
void RecordingGlApi::BufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
  calls.push_back(Text("BufferData", target, size, data != nullptr, usage));
  if (data) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    uploads.emplace_back(bytes, bytes + size);
  }
}
// `data` must point to `size` bytes. They become an upload of their own and are not merged into
// those of an earlier BufferData; the offset is found only in the entry.
void RecordingGlApi::BufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data) {
  calls.push_back(Text("BufferSubData", target, offset, size));
  const auto* bytes = static_cast<const uint8_t*>(data);
  uploads.emplace_back(bytes, bytes + size);
}
GLuint RecordingGlApi::GenVertexArray() {
  calls.push_back(Text("GenVertexArray", nextVertexArray_));
  return nextVertexArray_++;
}
void RecordingGlApi::BindVertexArray(GLuint name) { calls.push_back(Text("BindVertexArray", name)); }
void RecordingGlApi::DeleteVertexArray(GLuint name) { calls.push_back(Text("DeleteVertexArray", name)); }
// With a buffer bound, GL reads the pointer as a byte offset, so it is recorded as a number: an
// attribute 12 bytes into the vertex shows 12.
void RecordingGlApi::VertexAttribPointer(GLuint location, GLint components, GLenum type, GLboolean normalised,
                                         GLsizei stride, const void* pointer) {
  calls.push_back(Text("VertexAttribPointer", location, components, type, normalised, stride,
                       reinterpret_cast<uintptr_t>(pointer)));
}
void RecordingGlApi::EnableVertexAttribArray(GLuint location) {
  calls.push_back(Text("EnableVertexAttribArray", location));
}
void RecordingGlApi::DisableVertexAttribArray(GLuint location) {
  calls.push_back(Text("DisableVertexAttribArray", location));
}

// The kind stands before the new name here, while the other creating calls record the name alone.
GLuint RecordingGlApi::CreateShader(GLenum kind) {
  calls.push_back(Text("CreateShader", kind, nextShader_));
  return nextShader_++;
}
// The copy ends at `length` and not at a terminator, so `length` must be the real character count.
void RecordingGlApi::ShaderSource(GLuint shader, const char* text, GLint length) {
  calls.push_back(Text("ShaderSource", shader, length));
  shaderTexts.emplace_back(text, static_cast<size_t>(length));
}
void RecordingGlApi::CompileShader(GLuint shader) { calls.push_back(Text("CompileShader", shader)); }
// The flag is read at the moment of asking, so it can change between two shaders. A log length of
// 8 has room for the six letters of "failed" and the closing zero.
GLint RecordingGlApi::GetShaderiv(GLuint shader, GLenum name) {
  calls.push_back(Text("GetShaderiv", shader, name));
  if (name == GL_COMPILE_STATUS) return compileSucceeds ? GL_TRUE : GL_FALSE;
  if (name == GL_INFO_LOG_LENGTH) return 8;
  return 0;
}
// strncpy fills what is left with zeros: with the 8 that GetShaderiv reports, six letters and two
// zeros are written. A capacity of 0 leaves `log` untouched.
void RecordingGlApi::GetShaderInfoLog(GLuint shader, GLsizei capacity, char* log) {
  calls.push_back(Text("GetShaderInfoLog", shader, capacity));
  if (capacity > 0) std::strncpy(log, "failed", static_cast<size_t>(capacity));
}
void RecordingGlApi::DeleteShader(GLuint shader) { calls.push_back(Text("DeleteShader", shader)); }
GLuint RecordingGlApi::CreateProgram() {
  calls.push_back(Text("CreateProgram", nextProgram_));
  return nextProgram_++;
}
void RecordingGlApi::AttachShader(GLuint program, GLuint shader) {
  calls.push_back(Text("AttachShader", program, shader));
}
// The entry carries numbers only, so the name is kept in `attribNames` joined to its location,
// such as "0:position".
void RecordingGlApi::BindAttribLocation(GLuint program, GLuint location, const char* name) {
  calls.push_back(Text("BindAttribLocation", program, location));
  attribNames.push_back(std::to_string(location) + ":" + name);
}
void RecordingGlApi::LinkProgram(GLuint program) { calls.push_back(Text("LinkProgram", program)); }
// Has a flag separate from the shaders' one, so a test can let them compile and still make the
// link fail.
GLint RecordingGlApi::GetProgramiv(GLuint program, GLenum name) {
  calls.push_back(Text("GetProgramiv", program, name));
  if (name == GL_LINK_STATUS) return linkSucceeds ? GL_TRUE : GL_FALSE;
  if (name == GL_INFO_LOG_LENGTH) return 8;
  return 0;
}
void RecordingGlApi::GetProgramInfoLog(GLuint program, GLsizei capacity, char* log) {
  calls.push_back(Text("GetProgramInfoLog", program, capacity));
  if (capacity > 0) std::strncpy(log, "failed", static_cast<size_t>(capacity));
}
void RecordingGlApi::DeleteProgram(GLuint program) { calls.push_back(Text("DeleteProgram", program)); }
// Each lookup gives a new location, even for a name asked before or one the program lacks, where
// GL would answer -1. The name is stored at the same time, so a location in a later uniform call
// can be traced back to it.
GLint RecordingGlApi::GetUniformLocation(GLuint program, const char* name) {
  calls.push_back(Text("GetUniformLocation", program, nextUniform_));
  uniformNames.emplace_back(name);
  return nextUniform_++;
}
void RecordingGlApi::UseProgram(GLuint program) { calls.push_back(Text("UseProgram", program)); }
// The value goes unscaled into `uniformValues` as a list of one; the entry shows only the
// location.
void RecordingGlApi::Uniform1f(GLint location, GLfloat value) {
  calls.push_back(Text("Uniform1f", location));
  uniformValues.push_back({value});
}
// The integer is in the entry itself and `uniformValues` gets nothing, so skip these calls when
// matching values to calls.
void RecordingGlApi::Uniform1i(GLint location, GLint value) { calls.push_back(Text("Uniform1i", location, value)); }
// Copies two floats, so the caller may reuse its array at once. The vector and matrix forms below
// differ in how many floats `v` must hold.
void RecordingGlApi::Uniform2fv(GLint location, const GLfloat* v) {
  calls.push_back(Text("Uniform2fv", location));
  uniformValues.emplace_back(v, v + 2);
}
void RecordingGlApi::Uniform3fv(GLint location, const GLfloat* v) {
  calls.push_back(Text("Uniform3fv", location));
  uniformValues.emplace_back(v, v + 3);
}
void RecordingGlApi::Uniform4fv(GLint location, const GLfloat* v) {
  calls.push_back(Text("Uniform4fv", location));
  uniformValues.emplace_back(v, v + 4);
}
// Takes four floats, as Uniform4fv does, so only the entry in `calls` tells the two apart. The
// order is kept as given, with no transposing.
void RecordingGlApi::UniformMatrix2fv(GLint location, const GLfloat* v) {
  calls.push_back(Text("UniformMatrix2fv", location));
  uniformValues.emplace_back(v, v + 4);
}
void RecordingGlApi::UniformMatrix3fv(GLint location, const GLfloat* v) {
  calls.push_back(Text("UniformMatrix3fv", location));
  uniformValues.emplace_back(v, v + 9);
}
// There is no count parameter: one call takes one matrix, v[0] to v[15].
void RecordingGlApi::UniformMatrix4fv(GLint location, const GLfloat* v) {
  calls.push_back(Text("UniformMatrix4fv", location));
  uniformValues.emplace_back(v, v + 16);
}

}  // namespace Renderer
