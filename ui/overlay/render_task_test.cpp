/*
 * Takes one render task through Start, Update, Render and Stop and checks what it holds at each
 * point. The sprite buffer and UI context can be fetched only between Start and Stop, so the test
 * fetches both after Start and expects null again after Stop.
 */
#include "ui/overlay/render_task.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/resource_handle.h"
#include "twodee/sprite_buffer.h"
#include "twodee/twodee_test_world.h"
#include "twodee/ui/context.h"
#include "twodee/ui/ui_test_support.h"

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
  TwoDee::UI::Context* context = task->GetUiContext();
  ASSERT_NE(context, nullptr);
  std::vector<std::string> log;
  TwoDee::UI::Testing::Probe::Make(&log, "probe", 0, 0, 10, 10, context->GetRootControl());

  // This sprite tells the two frame calls apart: the count must still be 1 after Update and fall
  // to 0 after Render. The probe's log does the same for the controls, which must not draw during
  // Update.
  buffer->AddSprite(0, 0, 8, 8, 0, 0, 0, 1, 1, 1, 1, 1, 1, qon::ResourceHandle());
  task->Update(16);  // updates the context only
  EXPECT_EQ(buffer->GetCount(), 1u);
  EXPECT_EQ(context->GetFrameTime(), 16);
  EXPECT_TRUE(log.empty());
  task->Render(16);
  EXPECT_EQ(log, std::vector<std::string>{"draw probe"});  // the controls draw into the task's buffer
  EXPECT_EQ(buffer->GetCount(), 0u);  // drawn and emptied
  EXPECT_FALSE(task->IsSeeThrough());
  EXPECT_FALSE(task->IsFinished());
  task->Stop();
  EXPECT_EQ(task->GetSpriteBuffer(), nullptr);
  EXPECT_EQ(task->GetUiContext(), nullptr);
  task->Release();
}

}  // namespace
