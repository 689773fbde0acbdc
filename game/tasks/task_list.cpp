#include "game/tasks/task_list.h"

#include <algorithm>

TaskList::TaskList(const char* name) : Task(name) {}

TaskList::~TaskList() {
  // A list destroyed without Stop still owns its children's references.
  for (uint32_t i = children_.Count(); i > 0; --i) children_[i - 1]->Release();
}

int32_t TaskList::Add(Task* task) {
  children_.PushBack(task);
  const int32_t started = task->Start();
  if (active_) {
    task->Activate();
    ++cursor_;
  }
  return started;
}

int32_t TaskList::Update(uint32_t ms) {
  uint32_t i = 0;
  while (active_ && i < children_.Count()) {
    Task* child = children_[i];
    const int32_t result = child->Update(ms);
    child->Render(ms);
    if (result > 0) return result;
    if (child->IsFinished()) {
      child->Deactivate();
      child->Stop();
      // Out of the array before the last reference goes: a destructor that
      // looks at the list must not find a dead child.
      children_.Erase(i);
      --cursor_;
      child->Release();
      continue;  // the next child moved into this place
    }
    ++i;
  }
  return 0;
}

int32_t TaskList::Render(uint32_t) { return 0; }

int32_t TaskList::Activate() {
  active_ = true;
  for (uint32_t i = 0; i < children_.Count(); ++i) {
    const int32_t result = children_[i]->Activate();
    if (result > 0) return result;
    if (!active_) break;
    ++cursor_;
  }
  return 0;
}

int32_t TaskList::Deactivate() {
  active_ = false;
  int32_t largest = 0;
  // Activating twice without a deactivation moves the cursor past the end.
  cursor_ = std::min(cursor_, static_cast<int32_t>(children_.Count()) - 1);
  while (cursor_ >= 0) {
    Task* child = children_[static_cast<uint32_t>(cursor_)];
    --cursor_;
    largest = std::max(largest, child->Deactivate());
    if (active_) break;
  }
  return largest;
}

int32_t TaskList::Start() {
  started_ = true;
  return 0;
}

void TaskList::Stop() {
  while (!children_.IsEmpty()) {
    const uint32_t last = children_.Count() - 1;
    Task* child = children_[last];
    children_.Erase(last);
    child->Stop();
    child->Release();
  }
  cursor_ = -1;
  started_ = false;
}

bool TaskList::IsFinished() { return children_.IsEmpty(); }

bool TaskList::Contains(const Task* task) const {
  for (Task* child : children_) {
    if (child == task) return true;
    if (const TaskContainer* inner = child->GetChildContainer(); inner && inner->Contains(task)) return true;
  }
  return false;
}
