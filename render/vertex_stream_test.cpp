/*
 * Checks layouts and streams against a recording GL, comparing exact call sequences and uploaded
 * bytes. The current layout is global while the layouts here are locals, so tests that set one
 * finish by setting null, which keeps the next test from reading a dead object.
 */
#include "render/vertex_stream.h"

#include <gtest/gtest.h>

#include "render/recording_gl_scope.h"

namespace Renderer {
namespace {

using Call = RecordingGlApi;

// Two floats, two floats and four colour bytes: 8 + 8 + 4 gives the stride of 20.
const VertexElement kSpriteLike[] = {{1, 0, 0}, {1, 1, 0}, {4, 2, 0}, kVertexElementEnd};

TEST(VertexDeclaration, StrideOffsetsAndNormalisedColours) {
  VertexLayout layout;
  layout.SetDescription(VertexDeclarationDesc(kSpriteLike));
  EXPECT_EQ(layout.Description().stride, 20u);
  const VertexAttribute* a = nullptr;
  ASSERT_EQ(layout.GetAttributes(&a), 3u);
  EXPECT_EQ(a[0].offset, 0u);
  EXPECT_EQ(a[1].offset, 8u);
  EXPECT_EQ(a[2].offset, 16u);
  EXPECT_FALSE(a[0].normalised);
  EXPECT_FALSE(a[1].normalised);
  EXPECT_TRUE(a[2].normalised);
  EXPECT_EQ(a[2].glType, static_cast<uint32_t>(GL_UNSIGNED_BYTE));
}

TEST(VertexDeclaration, EndsAtAnyTerminatingFieldAndLeavesBytesUnnormalisedWithoutColourUsage) {
  // In the second element the usage index alone is 255, which is enough to end the list.
  const VertexElement bytesAsData[] = {{4, 0, 0}, {2, 0, 255}};
  VertexDeclarationDesc desc(bytesAsData);
  EXPECT_EQ(desc.Count(), 1u);
  VertexLayout layout;
  layout.SetDescription(desc);
  const VertexAttribute* a = nullptr;
  ASSERT_EQ(layout.GetAttributes(&a), 1u);
  EXPECT_FALSE(a[0].normalised);
}

TEST(VertexStream, BindPointsEveryAttributeAtTheStreamBuffer) {
  // Declared first so that it is destroyed last: the stream's destructor still makes a GL call.
  RecordingGlScope scope;
  VertexLayout layout;
  layout.SetDescription(VertexDeclarationDesc(kSpriteLike));
  RNativeVertexStream stream(layout.Description(), 6, true);
  uint8_t* data = nullptr;
  ASSERT_TRUE(stream.Lock(&data));
  data[0] = 0x5A;
  stream.Unlock();
  ASSERT_EQ(scope.gl.uploads.size(), 1u);
  // Unlock without a count sends the whole array, 6 vertices of 20 bytes.
  EXPECT_EQ(scope.gl.uploads[0].size(), 120u);
  EXPECT_EQ(scope.gl.uploads[0][0], 0x5A);
  // Drops the calls recorded by Unlock, so the list below starts at the bind.
  scope.gl.Reset();
  MakeVertexLayoutCurrent(&layout);
  BindVertexBuffer(&stream);
  const std::vector<std::string> expected = {
      Call::Text("BindBuffer", GL_ARRAY_BUFFER, 1),
      Call::Text("VertexAttribPointer", 0, 2, GL_FLOAT, 0, 20, 0),
      Call::Text("EnableVertexAttribArray", 0),
      Call::Text("VertexAttribPointer", 1, 2, GL_FLOAT, 0, 20, 8),
      Call::Text("EnableVertexAttribArray", 1),
      Call::Text("VertexAttribPointer", 2, 4, GL_UNSIGNED_BYTE, 1, 20, 16),
      Call::Text("EnableVertexAttribArray", 2),
  };
  EXPECT_EQ(scope.gl.calls, expected);
  MakeVertexLayoutCurrent(nullptr);
}

TEST(VertexStream, MakingASecondLayoutCurrentDisablesTheFirstOnesArrays) {
  RecordingGlScope scope;
  VertexLayout first, second;
  first.SetDescription(VertexDeclarationDesc(kSpriteLike));
  MakeVertexLayoutCurrent(&first);
  // Making a layout current enables nothing; that waits for BindVertexBuffer.
  EXPECT_TRUE(scope.gl.calls.empty());
  MakeVertexLayoutCurrent(&second);
  // The disabled locations come from the first layout's attributes, not from GL state, so they
  // appear although no stream was bound.
  EXPECT_EQ(scope.gl.calls,
            (std::vector<std::string>{Call::Text("DisableVertexAttribArray", 0), Call::Text("DisableVertexAttribArray", 1),
                                      Call::Text("DisableVertexAttribArray", 2)}));
  MakeVertexLayoutCurrent(nullptr);
}

TEST(VertexStream, BindingNoStreamUnbindsTheArrayBufferOnly) {
  RecordingGlScope scope;
  VertexLayout layout;
  layout.SetDescription(VertexDeclarationDesc(kSpriteLike));
  MakeVertexLayoutCurrent(&layout);
  BindVertexBuffer(nullptr);
  // A null stream returns before the layout is consulted, so no attribute calls follow.
  EXPECT_EQ(scope.gl.calls, (std::vector<std::string>{Call::Text("BindBuffer", GL_ARRAY_BUFFER, 0)}));
  MakeVertexLayoutCurrent(nullptr);
}

}  // namespace
}  // namespace Renderer
