/*
 * Turns element lists into the parameters GL needs per attribute and remembers which layout is
 * current. A description sums element sizes into its stride, and the layout derives offsets from
 * the same sizes on first use. The current layout is one global, unowned pointer, which the next
 * switch reads to disable the old arrays.
 */
#include "render/vertex_declaration.h"

namespace Renderer {

namespace {
VertexLayout* g_currentLayout = nullptr;
}

VertexElementType VertexElementTypeInfo(uint32_t type) {
  switch (type) {
    case 0: return {1, GL_FLOAT, 4};
    case 1: return {2, GL_FLOAT, 8};
    case 2: return {3, GL_FLOAT, 12};
    case 3: return {4, GL_FLOAT, 16};
    case kVertexTypeUnsignedBytes: return {4, GL_UNSIGNED_BYTE, 4};
    default: return {0, 0, 0};
  }
}

VertexDeclarationDesc::VertexDeclarationDesc(const VertexElement* list) {
  for (const VertexElement* e = list; e->type != 255 && e->usage != 255 && e->usageIndex != 255; ++e) {
    elements.push_back(*e);
    stride += VertexElementTypeInfo(e->type).bytes;
  }
}

void VertexLayout::SetDescription(const VertexDeclarationDesc& desc) {
  desc_ = desc;
  cached_ = 0;
}

uint32_t VertexLayout::GetAttributes(const VertexAttribute** out) {
  if (cached_ == 0) {
    uint32_t offset = 0;
    // Elements beyond the limit get no attribute, yet their bytes stay in the stride, so vertex
    // spacing remains right.
    for (uint32_t i = 0; i < desc_.Count() && i < kMaxVertexAttributes; ++i) {
      const VertexElement& e = desc_.elements[i];
      const VertexElementType info = VertexElementTypeInfo(e.type);
      cache_[i] = {i, info.components, info.glType,
                   e.usage == kVertexUsageColour && e.type == kVertexTypeUnsignedBytes, offset};
      offset += info.bytes;
      cached_ = i + 1;
    }
  }
  *out = cache_;
  return cached_;
}

void MakeVertexLayoutCurrent(VertexLayout* layout) {
  // The outgoing layout is dereferenced here, so it must stay alive for as long as it is current.
  if (g_currentLayout) {
    const VertexAttribute* attributes = nullptr;
    const uint32_t count = g_currentLayout->GetAttributes(&attributes);
    for (uint32_t i = 0; i < count; ++i) Gl().DisableVertexAttribArray(attributes[i].location);
  }
  g_currentLayout = layout;
}

VertexLayout* GetCurrentVertexLayout() { return g_currentLayout; }

}  // namespace Renderer
