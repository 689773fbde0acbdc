/*
 * Owns a sprite buffer between Start and Stop: others fill it, and each Update flushes it. Without
 * a buffer, before Start or after Stop, Update does nothing.
 */
#include "game/tasks/ui_task_interfaces.h"

#include "runtime/resource_handle.h"
#include "twodee/sprite_buffer.h"

SpriteBufferRenderTask::SpriteBufferRenderTask(const char* name) : Task(name) {}

SpriteBufferRenderTask::~SpriteBufferRenderTask() = default;

int32_t SpriteBufferRenderTask::Update(uint32_t) {
  if (buffer_) buffer_->Flush(qon::ResourceHandle());
  return 0;
}

int32_t SpriteBufferRenderTask::Start() {
  buffer_ = std::make_unique<TwoDee::SpriteBuffer>(2048, TwoDee::SpriteBuffer::kSortNone, false, true);
  return 0;
}

void SpriteBufferRenderTask::Stop() { buffer_.reset(); }
