/*
 * Walks one task through its life, from no buffer before Start to none after Stop, with a sprite
 * added in between to show which call empties the buffer.
 */
#include <gtest/gtest.h>

#include "game/tasks/ui_task_interfaces.h"
#include "runtime/resource_handle.h"
#include "twodee/sprite_buffer.h"
#include "twodee/twodee_test_world.h"

namespace {

TEST(SpriteBufferRenderTask, FlushesItsBufferInUpdateAndDrawsNothingInRender) {
  TwoDee::Testing::TestWorld world;
  // Made with new and given up through Release at the end, not deleted here.
  auto* task = new SpriteBufferRenderTask("UI::Menu Render Task");
  EXPECT_STREQ(task->GetName().CStr(), "UI::Menu Render Task");
  EXPECT_EQ(task->GetSpriteBuffer(), nullptr);
  task->Start();
  // Borrowed from the task: the pointer must not be used after Stop.
  TwoDee::SpriteBuffer* buffer = task->GetSpriteBuffer();
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(buffer->GetCapacity(), 2048u);
  EXPECT_EQ(buffer->GetSortMode(), 0u);
  EXPECT_FALSE(buffer->IsExtended());

  buffer->AddSprite(0, 0, 8, 8, 0, 0, 0, 1, 1, 1, 1, 1, 1, qon::ResourceHandle());
  task->Render(16);
  EXPECT_EQ(buffer->GetCount(), 1u);  // menus draw into it; Render leaves it alone
  task->Update(16);
  EXPECT_EQ(buffer->GetCount(), 0u);  // flushed and emptied
  task->Stop();
  EXPECT_EQ(task->GetSpriteBuffer(), nullptr);
  task->Release();
}

}  // namespace
