/*
 * Stands between the renderer and the GL layer that was current at Begin, folding calls into a
 * running 64-bit hash and passing them on. A typical method hashes a call code and its arguments
 * through Call, adds any floats or pointed-to bytes through Mix, then forwards to inner_; methods
 * that return a new object name forward first, because the name is part of what they hash.
 * Queries, read-backs and Finish are forwarded unhashed. Forwarding dereferences inner_ without a
 * check, so GL calls through this object belong between Begin and End.
 */
#include "render/frame_signature_gl_api.h"

#include <cstring>

#include "runtime/fnv1a.h"

namespace Renderer {

namespace {

// One code per call that can change a pixel (the order of the layer's table).
enum CallCode : uint32_t {
  // Numbering starts at 1 and runs on implicitly (kScissor is 2, kClearColor 3), which leaves 0
  // free for the marker TexImage2D mixes in when it cannot size an upload. Inserting a code in the
  // middle shifts the later ones, so signatures compare only between builds with the same list.
  kViewport = 1, kScissor, kClearColor, kClearDepth, kClear, kDepthFunc, kDepthMask, kColorMask, kEnable, kDisable,
  kHint, kBlendFunc, kBlendEquation, kDrawArrays, kPixelStorei, kGenTexture, kDeleteTexture, kActiveTexture,
  kBindTexture, kTexImage2D, kCompressedTexImage2D, kTexParameteri, kGenFramebuffer, kDeleteFramebuffer,
  kBindFramebuffer, kFramebufferTexture2D, kFramebufferRenderbuffer, kGenRenderbuffer, kDeleteRenderbuffer,
  kBindRenderbuffer, kRenderbufferStorage, kGenBuffer, kDeleteBuffer, kBindBuffer, kBufferData, kBufferSubData,
  kGenVertexArray, kBindVertexArray, kDeleteVertexArray, kVertexAttribPointer, kEnableVertexAttribArray,
  kDisableVertexAttribArray, kCreateShader, kShaderSource, kCompileShader, kDeleteShader, kCreateProgram,
  kAttachShader, kBindAttribLocation, kLinkProgram, kDeleteProgram, kUseProgram, kUniform1f, kUniform1i, kUniform2fv,
  kUniform3fv, kUniform4fv, kUniformMatrix2fv, kUniformMatrix3fv, kUniformMatrix4fv,
};

// Shared by every instance, and a plain integer without a lock, so it relies on GL work staying on
// one thread. It wraps eventually, so compare two readings for inequality rather than order.
uint32_t g_checkedFrames = 0;

// Odd, so multiplying by it modulo 2^64 loses no information.
constexpr uint64_t kWordPrime = 0x9E3779B97F4A7C15ull;

// Each of the three steps can be undone for a given word, so two hashes that differ before the
// same word still differ after it. Multiplication carries changes only towards the high bits; the
// final shift brings them back down so that they also affect the low bits of later steps.
uint64_t MixWord(uint64_t h, uint64_t word) {
  h ^= word;
  h *= kWordPrime;
  return h ^ (h >> 29);
}

// Bytes of an uncompressed upload of width x height (rows packed: the
// renderer sets the unpack alignment to 1 before uploads); 0 when unknown.
size_t UploadBytes(GLenum format, GLenum type, GLsizei width, GLsizei height) {
  size_t pixel = 0;
  // These packed types hold a whole texel in two bytes, whatever the format says, so they are
  // settled before the format is looked at.
  if (type == GL_UNSIGNED_SHORT_5_6_5 || type == GL_UNSIGNED_SHORT_4_4_4_4) {
    pixel = 2;
  } else if (type == GL_UNSIGNED_BYTE) {
    // With one byte per channel the format gives the texel size: a 2 x 2 GL_RGB upload is 3 * 2 *
    // 2 = 12 bytes. A format outside this list leaves pixel at 0, which makes the result 0 as
    // well.
    pixel = format == GL_RGBA ? 4 : format == GL_RGB ? 3 : format == GL_RG ? 2 : format == GL_RED ? 1 : 0;
  }
  // Negative sizes must stop here, since the casts below would turn them into enormous byte
  // counts. An empty image therefore gives the same 0 as an unknown format.
  if (width <= 0 || height <= 0) return 0;
  return pixel * static_cast<size_t>(width) * static_cast<size_t>(height);
}

}  // namespace

// The current layer is saved before this object replaces it; in the other order Gl() would return
// this object and each forward would call itself. For the same reason a second Begin on this
// object needs an End in between. The hash restarts from a fixed basis so that frames are
// comparable, while unique_ is deliberately left running across frames.
void FrameSignatureGlApi::Begin(bool checkOnly) {
  inner_ = &Gl();
  checkOnly_ = checkOnly;
  hash_ = qon::kFnv1aOffsetBasis;
  SetGlApi(this);
}

// Restores the saved layer, then clears inner_ so that IsActive turns false. Calling it again
// returns the same hash without touching the current layer or counting the frame twice.
uint64_t FrameSignatureGlApi::End() {
  if (inner_ != nullptr) SetGlApi(inner_);
  if (inner_ != nullptr && checkOnly_) ++g_checkedFrames;
  inner_ = nullptr;
  return hash_;
}

uint32_t FrameSignatureGlApi::CheckedFrames() { return g_checkedFrames; }

// Eight bytes a step (vertex and texel uploads run to many kilobytes a frame).
void FrameSignatureGlApi::Mix(const void* bytes, size_t count) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  uint64_t h = hash_;
  size_t i = 0;
  // The condition keeps every read inside the buffer: 20 bytes give two whole words and leave 4
  // for the byte-wise hash below.
  for (; i + 8 <= count; i += 8) {
    uint64_t word;
    // Copied rather than read through a cast pointer, because the caller's bytes need not be
    // aligned to eight. The word takes the machine's byte order, so signatures are not portable
    // between platforms of different endianness.
    std::memcpy(&word, p + i, sizeof(word));
    h = MixWord(h, word);
  }
  h = qon::Fnv1a64(p + i, count - i, h);  // the bytes past the last whole word
  // The length closes each block, so where one block ends matters: 16 bytes mixed at once sign
  // differently from the same 16 mixed as two blocks of 8. Even an empty block changes the hash.
  hash_ = MixWord(h, count);
}

bool FrameSignatureGlApi::InitExtensions() { return inner_->InitExtensions(); }

void FrameSignatureGlApi::Viewport(GLint x, GLint y, GLsizei width, GLsizei height) {
  // A viewport of 0, 0, 640, 480 becomes five 64-bit words with its code, so Mix takes 40 bytes.
  // Negative arguments are sign-extended by the widening, so -1 and 1 stay distinct.
  Call(kViewport, x, y, width, height);
  inner_->Viewport(x, y, width, height);
}
void FrameSignatureGlApi::Scissor(GLint x, GLint y, GLsizei width, GLsizei height) {
  Call(kScissor, x, y, width, height);
  inner_->Scissor(x, y, width, height);
}
void FrameSignatureGlApi::ClearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
  const GLfloat colour[4] = {r, g, b, a};
  Call(kClearColor);
  // Floats go in as raw bytes because Call converts to integers: 0.25 and 0.5 would both become 0.
  // Bitwise hashing also means that 0.0 and -0.0 count as different.
  Mix(colour, sizeof(colour));
  inner_->ClearColor(r, g, b, a);
}
void FrameSignatureGlApi::ClearDepth(GLdouble depth) {
  Call(kClearDepth);
  Mix(&depth, sizeof(depth));
  inner_->ClearDepth(depth);
}
void FrameSignatureGlApi::Clear(GLbitfield mask) {
  Call(kClear, mask);
  // Hashed above before the choice is made, so a checked frame and a drawn one get the same
  // signature for the same work.
  if (!checkOnly_) inner_->Clear(mask);
}
void FrameSignatureGlApi::DepthFunc(GLenum func) {
  Call(kDepthFunc, func);
  inner_->DepthFunc(func);
}
void FrameSignatureGlApi::DepthMask(GLboolean flag) {
  Call(kDepthMask, flag);
  inner_->DepthMask(flag);
}
void FrameSignatureGlApi::ColorMask(GLboolean r, GLboolean g, GLboolean b, GLboolean a) {
  Call(kColorMask, r, g, b, a);
  inner_->ColorMask(r, g, b, a);
}
void FrameSignatureGlApi::Enable(GLenum cap) {
  Call(kEnable, cap);
  inner_->Enable(cap);
}
void FrameSignatureGlApi::Disable(GLenum cap) {
  Call(kDisable, cap);
  inner_->Disable(cap);
}
void FrameSignatureGlApi::Hint(GLenum target, GLenum mode) {
  Call(kHint, target, mode);
  inner_->Hint(target, mode);
}
void FrameSignatureGlApi::BlendFunc(GLenum source, GLenum destination) {
  Call(kBlendFunc, source, destination);
  inner_->BlendFunc(source, destination);
}
void FrameSignatureGlApi::BlendEquation(GLenum mode) {
  Call(kBlendEquation, mode);
  inner_->BlendEquation(mode);
}
void FrameSignatureGlApi::DrawArrays(GLenum mode, GLint first, GLsizei count) {
  // The arguments are enough here: vertex data was already hashed when it was uploaded, and
  // bindings and state when they were set.
  Call(kDrawArrays, mode, first, count);
  if (!checkOnly_) inner_->DrawArrays(mode, first, count);
}
void FrameSignatureGlApi::Finish() { inner_->Finish(); }
void FrameSignatureGlApi::PixelStorei(GLenum name, GLint value) {
  Call(kPixelStorei, name, value);
  inner_->PixelStorei(name, value);
}
void FrameSignatureGlApi::ReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                                     void* pixels) {
  // Unhashed, since it changes no pixel. In a check-only frame it reads a target that has not
  // received this frame's clears and draws.
  inner_->ReadPixels(x, y, width, height, format, type, pixels);
}
GLenum FrameSignatureGlApi::GetError() { return inner_->GetError(); }

GLuint FrameSignatureGlApi::GenTexture() {
  // The layer below picks the name, so it has to run before the hash. A frame that creates objects
  // matches an earlier one only if it is handed the same names again.
  const GLuint name = inner_->GenTexture();
  Call(kGenTexture, name);
  return name;
}
void FrameSignatureGlApi::DeleteTexture(GLuint name) {
  Call(kDeleteTexture, name);
  inner_->DeleteTexture(name);
}
void FrameSignatureGlApi::ActiveTexture(GLenum unit) {
  Call(kActiveTexture, unit);
  inner_->ActiveTexture(unit);
}
void FrameSignatureGlApi::BindTexture(GLenum target, GLuint name) {
  // Only the name is hashed, not what the texture holds, so equal signatures mean equal pictures
  // only when the textures started out the same.
  Call(kBindTexture, target, name);
  inner_->BindTexture(target, name);
}
void FrameSignatureGlApi::TexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height,
                                     GLenum format, GLenum type, const void* pixels) {
  // The pointer contributes just whether it is null, which separates allocating storage from
  // uploading into it. Its address would differ between frames that upload identical texels.
  Call(kTexImage2D, target, level, internalFormat, width, height, format, type, pixels != nullptr);
  if (pixels != nullptr) {
    const size_t bytes = UploadBytes(format, type, width, height);
    if (bytes > 0) {
      Mix(pixels, bytes);
    } else {
      // The texels cannot be sized, so a fresh number under the unused code 0 stands in for them.
      // Because unique_ is never reset, a later frame making the same upload mixes a different
      // number.
      Call(0, ++unique_);
    }
  }
  inner_->TexImage2D(target, level, internalFormat, width, height, format, type, pixels);
}
void FrameSignatureGlApi::CompressedTexImage2D(GLenum target, GLint level, GLenum internalFormat, GLsizei width,
                                               GLsizei height, GLsizei imageSize, const void* data) {
  Call(kCompressedTexImage2D, target, level, internalFormat, width, height, imageSize);
  // The caller states the size of compressed data, so no format table is needed. The test for a
  // positive size keeps a negative one from becoming a huge count.
  if (data != nullptr && imageSize > 0) Mix(data, static_cast<size_t>(imageSize));
  inner_->CompressedTexImage2D(target, level, internalFormat, width, height, imageSize, data);
}
void FrameSignatureGlApi::TexParameteri(GLenum target, GLenum name, GLint value) {
  Call(kTexParameteri, target, name, value);
  inner_->TexParameteri(target, name, value);
}
void FrameSignatureGlApi::GetTexImage(GLenum target, GLint level, GLenum format, GLenum type, void* pixels) {
  inner_->GetTexImage(target, level, format, type, pixels);
}

GLuint FrameSignatureGlApi::GenFramebuffer() {
  const GLuint name = inner_->GenFramebuffer();
  Call(kGenFramebuffer, name);
  return name;
}
void FrameSignatureGlApi::DeleteFramebuffer(GLuint name) {
  Call(kDeleteFramebuffer, name);
  inner_->DeleteFramebuffer(name);
}
void FrameSignatureGlApi::BindFramebuffer(GLenum target, GLuint name) {
  Call(kBindFramebuffer, target, name);
  inner_->BindFramebuffer(target, name);
}
void FrameSignatureGlApi::FramebufferTexture2D(GLenum target, GLenum attachment, GLenum textureTarget, GLuint texture,
                                               GLint level) {
  Call(kFramebufferTexture2D, target, attachment, textureTarget, texture, level);
  inner_->FramebufferTexture2D(target, attachment, textureTarget, texture, level);
}
void FrameSignatureGlApi::FramebufferRenderbuffer(GLenum target, GLenum attachment, GLenum renderbufferTarget,
                                                  GLuint renderbuffer) {
  Call(kFramebufferRenderbuffer, target, attachment, renderbufferTarget, renderbuffer);
  inner_->FramebufferRenderbuffer(target, attachment, renderbufferTarget, renderbuffer);
}
GLuint FrameSignatureGlApi::GenRenderbuffer() {
  const GLuint name = inner_->GenRenderbuffer();
  Call(kGenRenderbuffer, name);
  return name;
}
void FrameSignatureGlApi::DeleteRenderbuffer(GLuint name) {
  Call(kDeleteRenderbuffer, name);
  inner_->DeleteRenderbuffer(name);
}
void FrameSignatureGlApi::BindRenderbuffer(GLenum target, GLuint name) {
  Call(kBindRenderbuffer, target, name);
  inner_->BindRenderbuffer(target, name);
}
void FrameSignatureGlApi::RenderbufferStorage(GLenum target, GLenum internalFormat, GLsizei width, GLsizei height) {
  Call(kRenderbufferStorage, target, internalFormat, width, height);
  inner_->RenderbufferStorage(target, internalFormat, width, height);
}

GLuint FrameSignatureGlApi::GenBuffer() {
  const GLuint name = inner_->GenBuffer();
  Call(kGenBuffer, name);
  return name;
}
void FrameSignatureGlApi::DeleteBuffer(GLuint name) {
  Call(kDeleteBuffer, name);
  inner_->DeleteBuffer(name);
}
void FrameSignatureGlApi::BindBuffer(GLenum target, GLuint name) {
  Call(kBindBuffer, target, name);
  inner_->BindBuffer(target, name);
}
void FrameSignatureGlApi::BufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
  Call(kBufferData, target, size, usage, data != nullptr);
  // The contents are hashed rather than the address, so vertices rebuilt each frame in other
  // memory still match if their bytes are equal.
  if (data != nullptr && size > 0) Mix(data, static_cast<size_t>(size));
  inner_->BufferData(target, size, data, usage);
}
void FrameSignatureGlApi::BufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data) {
  // The offset is part of the signature because the same bytes written elsewhere in the buffer can
  // change what is drawn.
  Call(kBufferSubData, target, offset, size);
  if (data != nullptr && size > 0) Mix(data, static_cast<size_t>(size));
  inner_->BufferSubData(target, offset, size, data);
}
GLuint FrameSignatureGlApi::GenVertexArray() {
  const GLuint name = inner_->GenVertexArray();
  Call(kGenVertexArray, name);
  return name;
}
void FrameSignatureGlApi::BindVertexArray(GLuint name) {
  Call(kBindVertexArray, name);
  inner_->BindVertexArray(name);
}
void FrameSignatureGlApi::DeleteVertexArray(GLuint name) {
  Call(kDeleteVertexArray, name);
  inner_->DeleteVertexArray(name);
}
void FrameSignatureGlApi::VertexAttribPointer(GLuint location, GLint components, GLenum type, GLboolean normalised,
                                              GLsizei stride, const void* pointer) {
  // With a vertex buffer bound, GL takes this pointer as a byte offset, so its numeric value is
  // hashed and nothing behind it is read.
  Call(kVertexAttribPointer, location, components, type, normalised, stride, reinterpret_cast<uintptr_t>(pointer));
  inner_->VertexAttribPointer(location, components, type, normalised, stride, pointer);
}
void FrameSignatureGlApi::EnableVertexAttribArray(GLuint location) {
  Call(kEnableVertexAttribArray, location);
  inner_->EnableVertexAttribArray(location);
}
void FrameSignatureGlApi::DisableVertexAttribArray(GLuint location) {
  Call(kDisableVertexAttribArray, location);
  inner_->DisableVertexAttribArray(location);
}

GLuint FrameSignatureGlApi::CreateShader(GLenum kind) {
  const GLuint shader = inner_->CreateShader(kind);
  Call(kCreateShader, kind, shader);
  return shader;
}
void FrameSignatureGlApi::ShaderSource(GLuint shader, const char* text, GLint length) {
  Call(kShaderSource, shader, length);
  // GL takes a negative length to mean null-terminated text, hence strlen in that case. The length
  // argument itself is hashed above, so the same source passed with -1 and with its explicit
  // length signs differently.
  if (text != nullptr) Mix(text, length >= 0 ? static_cast<size_t>(length) : std::strlen(text));
  inner_->ShaderSource(shader, text, length);
}
void FrameSignatureGlApi::CompileShader(GLuint shader) {
  Call(kCompileShader, shader);
  inner_->CompileShader(shader);
}
GLint FrameSignatureGlApi::GetShaderiv(GLuint shader, GLenum name) { return inner_->GetShaderiv(shader, name); }
void FrameSignatureGlApi::GetShaderInfoLog(GLuint shader, GLsizei capacity, char* log) {
  inner_->GetShaderInfoLog(shader, capacity, log);
}
void FrameSignatureGlApi::DeleteShader(GLuint shader) {
  Call(kDeleteShader, shader);
  inner_->DeleteShader(shader);
}
GLuint FrameSignatureGlApi::CreateProgram() {
  const GLuint program = inner_->CreateProgram();
  Call(kCreateProgram, program);
  return program;
}
void FrameSignatureGlApi::AttachShader(GLuint program, GLuint shader) {
  Call(kAttachShader, program, shader);
  inner_->AttachShader(program, shader);
}
void FrameSignatureGlApi::BindAttribLocation(GLuint program, GLuint location, const char* name) {
  Call(kBindAttribLocation, program, location);
  // Hashed by its characters, so equal names held at different addresses sign alike.
  if (name != nullptr) Mix(name, std::strlen(name));
  inner_->BindAttribLocation(program, location, name);
}
void FrameSignatureGlApi::LinkProgram(GLuint program) {
  Call(kLinkProgram, program);
  inner_->LinkProgram(program);
}
GLint FrameSignatureGlApi::GetProgramiv(GLuint program, GLenum name) { return inner_->GetProgramiv(program, name); }
void FrameSignatureGlApi::GetProgramInfoLog(GLuint program, GLsizei capacity, char* log) {
  inner_->GetProgramInfoLog(program, capacity, log);
}
void FrameSignatureGlApi::DeleteProgram(GLuint program) {
  Call(kDeleteProgram, program);
  inner_->DeleteProgram(program);
}
GLint FrameSignatureGlApi::GetUniformLocation(GLuint program, const char* name) {
  // Unhashed as a query; the location it returns enters the signature when a uniform is set with
  // it.
  return inner_->GetUniformLocation(program, name);
}
void FrameSignatureGlApi::UseProgram(GLuint program) {
  Call(kUseProgram, program);
  inner_->UseProgram(program);
}
void FrameSignatureGlApi::Uniform1f(GLint location, GLfloat value) {
  Call(kUniform1f, location);
  // Through Call, 0.5 and 0.51 would both be cut to 0, so the value is mixed as bytes.
  Mix(&value, sizeof(value));
  inner_->Uniform1f(location, value);
}
void FrameSignatureGlApi::Uniform1i(GLint location, GLint value) {
  Call(kUniform1i, location, value);
  inner_->Uniform1i(location, value);
}
void FrameSignatureGlApi::Uniform2fv(GLint location, const GLfloat* values) {
  Call(kUniform2fv, location);
  // The count is fixed by the function, as in the other vector and matrix setters below, so values
  // must point to at least that many floats.
  Mix(values, 2 * sizeof(GLfloat));
  inner_->Uniform2fv(location, values);
}
void FrameSignatureGlApi::Uniform3fv(GLint location, const GLfloat* values) {
  Call(kUniform3fv, location);
  Mix(values, 3 * sizeof(GLfloat));
  inner_->Uniform3fv(location, values);
}
void FrameSignatureGlApi::Uniform4fv(GLint location, const GLfloat* values) {
  Call(kUniform4fv, location);
  Mix(values, 4 * sizeof(GLfloat));
  inner_->Uniform4fv(location, values);
}
void FrameSignatureGlApi::UniformMatrix2fv(GLint location, const GLfloat* values) {
  Call(kUniformMatrix2fv, location);
  // Four floats, as in Uniform4fv; only the call code tells the two apart when location and values
  // agree.
  Mix(values, 4 * sizeof(GLfloat));
  inner_->UniformMatrix2fv(location, values);
}
void FrameSignatureGlApi::UniformMatrix3fv(GLint location, const GLfloat* values) {
  Call(kUniformMatrix3fv, location);
  // 36 bytes: four whole words, then the last float through the byte-wise tail of Mix.
  Mix(values, 9 * sizeof(GLfloat));
  inner_->UniformMatrix3fv(location, values);
}
void FrameSignatureGlApi::UniformMatrix4fv(GLint location, const GLfloat* values) {
  Call(kUniformMatrix4fv, location);
  Mix(values, 16 * sizeof(GLfloat));
  inner_->UniformMatrix4fv(location, values);
}

}  // namespace Renderer
