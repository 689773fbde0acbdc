/*
 * Pins the name, scope, flags and type id of the five descriptors, because resources are looked up
 * by these class names.
 */
#include "render/render_type_descriptors.h"

#include <gtest/gtest.h>

#include "runtime/hash_name.h"

namespace Renderer {
namespace {

TEST(RenderTypeDescriptors, NamesScopeAndFlagsKeyTheResourceTypes) {
  struct Case {
    // A reference, so the checks run on the shared static descriptor itself.
    qon::TypeDescriptor& descriptor;
    const char* name;
    const char* qualified;
  };
  const Case cases[] = {
      {RNativeRenderTargetType(), "RNativeRenderTarget", "Renderer::RNativeRenderTarget"},
      {RNativeEffectType(), "RNativeEffect", "Renderer::RNativeEffect"},
      {RNativeSurfaceType(), "RNativeSurface", "Renderer::RNativeSurface"},
      {RNativeVertexDeclarationType(), "RNativeVertexDeclaration", "Renderer::RNativeVertexDeclaration"},
      {RNativeVertexStreamType(), "RNativeVertexStream", "Renderer::RNativeVertexStream"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(c.descriptor.GetName(), c.name);
    EXPECT_STREQ(c.descriptor.GetScope(), "Renderer");
    // Written out as a number, so a change to kRenderClassFlags fails here.
    EXPECT_EQ(c.descriptor.GetFlags(), 0x10002004u);
    EXPECT_FALSE(c.descriptor.IsDerivedKind());
    EXPECT_GT(c.descriptor.GetSize(), 0u);
    // The id hashes the name with its scope, "Renderer::" included.
    EXPECT_EQ(c.descriptor.GetTypeId(), qon::HashName(c.qualified)) << c.qualified;
  }
}

}  // namespace
}  // namespace Renderer
