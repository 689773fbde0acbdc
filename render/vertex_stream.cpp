/*
 * Holds vertices in a CPU array and copies them into a GL buffer on Unlock, which creates the
 * buffer name the first time. The usual order is Lock, write, Unlock, make a layout current, bind.
 * Binding takes offsets from the current layout but the stride from the stream's own description,
 * so both must describe the same vertex.
 */
#include "render/vertex_stream.h"

#include <cstdint>

namespace Renderer {

RNativeVertexStream::RNativeVertexStream(const VertexDeclarationDesc& desc, uint32_t vertexCount, bool clientSide) {
  buffer_.desc = desc;
  buffer_.count = vertexCount;
  buffer_.byteSize = vertexCount * desc.stride;
  buffer_.data.assign(buffer_.byteSize, 0);
  buffer_.clientSide = clientSide;
}

RNativeVertexStream::~RNativeVertexStream() {
  if (buffer_.glName) Gl().DeleteBuffer(buffer_.glName);
}

bool RNativeVertexStream::Lock(uint8_t** data) {
  buffer_.locked = true;
  *data = buffer_.data.data();
  return true;
}

void RNativeVertexStream::Unlock() { Unlock(buffer_.byteSize); }

void RNativeVertexStream::Unlock(uint32_t byteCount) {
  // Clamping keeps the upload from reading past the end of the CPU array.
  const uint32_t bytes = byteCount < buffer_.byteSize ? byteCount : buffer_.byteSize;
  buffer_.locked = false;
  buffer_.uploaded = true;
  buffer_.bufferIndex = 0;
  GlApi& gl = Gl();
  if (!buffer_.glName) buffer_.glName = gl.GenBuffer();
  gl.BindBuffer(GL_ARRAY_BUFFER, buffer_.glName);
  // Client-side streams are rewritten every frame: orphan and refill in one call.
  if (buffer_.clientSide) {
    gl.BufferData(GL_ARRAY_BUFFER, bytes, buffer_.data.data(), GL_STREAM_DRAW);
  } else {
    // Allocates the full size first, so after a partial upload the remaining bytes exist but are
    // undefined.
    gl.BufferData(GL_ARRAY_BUFFER, buffer_.byteSize, nullptr, GL_STATIC_DRAW);
    gl.BufferSubData(GL_ARRAY_BUFFER, 0, bytes, buffer_.data.data());
  }
  gl.BindBuffer(GL_ARRAY_BUFFER, 0);
}

void BindVertexBuffer(RNativeVertexStream* stream) {
  GlApi& gl = Gl();
  if (!stream) {
    gl.BindBuffer(GL_ARRAY_BUFFER, 0);
    return;
  }
  const VertexBuffer& buffer = stream->Buffer();
  // Must precede the pointer calls: VertexAttribPointer captures whichever buffer is bound when it
  // runs, which also lets UnbindVertexBuffer leave the attributes intact.
  gl.BindBuffer(GL_ARRAY_BUFFER, buffer.glName);
  VertexLayout* layout = GetCurrentVertexLayout();
  if (!layout) return;
  const VertexAttribute* attributes = nullptr;
  const uint32_t count = layout->GetAttributes(&attributes);
  for (uint32_t i = 0; i < count; ++i) {
    const VertexAttribute& a = attributes[i];
    gl.VertexAttribPointer(a.location, static_cast<GLint>(a.components), a.glType, a.normalised ? GL_TRUE : GL_FALSE,
                           static_cast<GLsizei>(buffer.desc.stride),
                           reinterpret_cast<const void*>(static_cast<uintptr_t>(a.offset)));
    gl.EnableVertexAttribArray(a.location);
  }
}

void UnbindVertexBuffer() { Gl().BindBuffer(GL_ARRAY_BUFFER, 0); }

}  // namespace Renderer
