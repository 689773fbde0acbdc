#pragma once
// Vertex streams: a CPU array of vertices of one declaration, mirrored in a GL
// buffer when unlocked. The renderer binds one vertex array object at start-up
// so the same code runs in a core profile; GL then draws only from buffers, so
// a client-side stream is uploaded on every Unlock as well (as streaming data)
// rather than read from CPU memory at draw time.

#include <cstdint>
#include <memory>
#include <vector>

#include "render/vertex_declaration.h"

namespace Renderer {

struct VertexBuffer {
  VertexDeclarationDesc desc;
  uint32_t count = 0;
  uint32_t byteSize = 0;  // count x stride
  std::vector<uint8_t> data;
  bool clientSide = false;
  bool locked = false;
  bool uploaded = false;
  uint32_t glName = 0;
  uint32_t bufferIndex = 0;
};

class RNativeVertexStream {
 public:
  RNativeVertexStream(const VertexDeclarationDesc& desc, uint32_t vertexCount, bool clientSide);
  virtual ~RNativeVertexStream();
  RNativeVertexStream(const RNativeVertexStream&) = delete;
  RNativeVertexStream& operator=(const RNativeVertexStream&) = delete;

  bool Lock(uint8_t** data);  // the CPU array (count x stride bytes, zeroed at creation)
  void Unlock();              // uploads the CPU array to the GL buffer
  // Uploads only the first `byteCount` bytes of the CPU array (at most all of
  // it): a client-side stream of which a frame fills a part sends GL that part.
  void Unlock(uint32_t byteCount);
  const VertexBuffer& Buffer() const { return buffer_; }

 private:
  VertexBuffer buffer_;
};

// Points the current layout's attributes at the stream and enables them; null
// binds no buffer. A layout must be current.
void BindVertexBuffer(RNativeVertexStream* stream);
void UnbindVertexBuffer();

}  // namespace Renderer
