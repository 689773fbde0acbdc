#pragma once
// Vertex layouts: typed elements whose GL attribute locations are their indices,
// and the declaration resource that owns one. Effects bind their attribute names
// to the same locations.

#include <cstdint>
#include <memory>
#include <vector>

#include "render/gl_api.h"

namespace Renderer {

// As callers write them in static arrays; an array ends at the first element
// whose type, usage or usage index is 255.
struct VertexElement {
  uint32_t type;       // 0..3: 1..4 floats; 4: four unsigned bytes
  uint32_t usage;      // 2 marks a colour (bytes are then normalised)
  uint8_t usageIndex;
};
constexpr VertexElement kVertexElementEnd = {255, 255, 0};
constexpr uint32_t kVertexUsageColour = 2;
constexpr uint32_t kVertexTypeUnsignedBytes = 4;

struct VertexElementType {
  uint32_t components;
  GLenum glType;
  uint32_t bytes;  // 0 for unknown types
};
VertexElementType VertexElementTypeInfo(uint32_t type);

struct VertexDeclarationDesc {
  VertexDeclarationDesc() = default;
  explicit VertexDeclarationDesc(const VertexElement* elements);  // counts up to the terminator
  uint32_t Count() const { return static_cast<uint32_t>(elements.size()); }

  std::vector<VertexElement> elements;
  uint32_t stride = 0;  // sum of the element sizes
};

struct VertexAttribute {
  uint32_t location;
  uint32_t components;
  uint32_t glType;
  bool normalised;
  uint32_t offset;
};
constexpr uint32_t kMaxVertexAttributes = 8;

class VertexLayout {
 public:
  void SetDescription(const VertexDeclarationDesc& desc);  // the cache is rebuilt on next use
  const VertexDeclarationDesc& Description() const { return desc_; }
  // The attributes, built once per description. Elements past the eighth have
  // no attribute slot and are left out.
  uint32_t GetAttributes(const VertexAttribute** out);

 private:
  VertexDeclarationDesc desc_;
  VertexAttribute cache_[kMaxVertexAttributes] = {};
  uint32_t cached_ = 0;  // 0: not built yet
};

class RNativeVertexDeclaration {
 public:
  RNativeVertexDeclaration() : layout_(std::make_unique<VertexLayout>()) {}
  virtual ~RNativeVertexDeclaration() = default;
  void SetDescription(const VertexDeclarationDesc& desc) { layout_->SetDescription(desc); }
  VertexLayout* GetLayout() const { return layout_.get(); }

 private:
  std::unique_ptr<VertexLayout> layout_;
};

// Makes a layout current (null for none): the previous layout's attribute
// arrays are disabled first.
void MakeVertexLayoutCurrent(VertexLayout* layout);
VertexLayout* GetCurrentVertexLayout();

}  // namespace Renderer
