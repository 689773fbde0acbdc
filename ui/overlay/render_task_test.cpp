#include "ui/overlay/render_task.h"

#include <gtest/gtest.h>

#include "runtime/resource_handle.h"
#include "twodee/sprite_buffer.h"
#include "twodee/twodee_test_world.h"
#include "ui/overlay/ui_context.h"

namespace {

TEST(RenderTask, OwnsABufferThatEachRenderFlushesAndEmpties) {
  TwoDee::Testing::TestWorld world;
  auto* task = new UI::RenderTask();
  EXPECT_STREQ(task->GetName().CStr(), "UI::RenderTask");
  EXPECT_EQ(task->GetSpriteBuffer(), nullptr);  // nothing before Start
  task->Start();
  TwoDee::SpriteBuffer* buffer = task->GetSpriteBuffer();
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(buffer->GetCapacity(), 2048u);
  EXPECT_EQ(buffer->GetSortMode(), 0u);
  EXPECT_FALSE(buffer->IsExtended());
  EXPECT_EQ(task->GetUiContext()->GetSpriteBuffer(), buffer);

  buffer->AddSprite(0, 0, 8, 8, 0, 0, 0, 1, 1, 1, 1, 1, 1, qon::ResourceHandle());
  task->Update(16);  // updates the context only
  EXPECT_EQ(buffer->GetCount(), 1u);
  EXPECT_EQ(task->GetUiContext()->GetFrameMs(), 16u);
  task->Render(16);
  EXPECT_EQ(buffer->GetCount(), 0u);  // drawn and emptied
  EXPECT_FALSE(task->IsSeeThrough());
  EXPECT_FALSE(task->IsFinished());
  task->Stop();
  EXPECT_EQ(task->GetSpriteBuffer(), nullptr);
  EXPECT_EQ(task->GetUiContext(), nullptr);
  task->Release();
}

}  // namespace
