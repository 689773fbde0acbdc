/*
 * Gives tasks neutral defaults that let their containers carry on, and deletes a task when Release
 * takes its count, which starts at one, to zero.
 */
#include "game/tasks/task.h"

Task::Task(const char* name) : name_(name) {}

Task::~Task() = default;

int32_t Task::Update(uint32_t) { return 0; }
int32_t Task::Render(uint32_t) { return 0; }
bool Task::IsSeeThrough() { return false; }
int32_t Task::Activate() { return 0; }
int32_t Task::Deactivate() { return 0; }
int32_t Task::Start() { return 0; }
void Task::Stop() {}
bool Task::IsFinished() { return false; }
TaskContainer* Task::GetChildContainer() { return childContainer_; }

void Task::Release() {
  if (--references_ == 0) delete this;
}
