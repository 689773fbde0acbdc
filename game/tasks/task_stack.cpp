/*
 * Keeps a stack of tasks in which the top alone is updated. Queue stores requests together with
 * their references; Update has RunPendingOps pass them to RunOne, then updates the top, draws the
 * visible tasks and pops a finished top. Direct and queued calls meet in PushTask and PopToTask,
 * whose outcome tells RunOne whether a refused task had started and so needs Stop before Release.
 * The active_ flag decides whether a change to the stack also activates or deactivates tasks.
 */
#include "game/tasks/task_stack.h"

#include <algorithm>

#include "runtime/string_util.h"

TaskStack::TaskStack(const char* name, bool oneStep) : Task(name), oneStep_(oneStep) {}

TaskStack::~TaskStack() {
  // Whatever was never stopped still holds references: give them back.
  for (uint32_t i = 0; i < queued_; ++i) {
    // An entry may carry no task, and then there is no reference to give back.
    if (queue_[i].task) queue_[i].task->Release();
  }
  queued_ = 0;
  for (uint32_t i = tasks_.Count(); i > 0; --i) tasks_[i - 1]->Release();
}

// --- Queue ---

bool TaskStack::Queue(int32_t operation, Task* task) {
  if (queued_ == kQueueCapacity) {
    // Dropped: the reference handed in has nowhere to go.
    if (task) task->Release();
    return false;
  }
  queue_[queued_++] = Pending{operation, task};
  return true;
}

bool TaskStack::QueuePush(Task* task) { return Queue(kOpPush, task); }

bool TaskStack::IsQueued(const Task* task) const {
  for (uint32_t i = 0; i < queued_; ++i) {
    if (queue_[i].task == task) return true;
  }
  return false;
}
bool TaskStack::QueuePopTo(Task* task) { return Queue(kOpPopTo, task); }

void TaskStack::RunPendingOps() {
  while (queued_ > 0) {
    // Off the queue before it runs, so that an operation may queue another.
    const Pending pending = queue_[0];
    // With three entries waiting, the second and third move to places 0 and 1, so operations run
    // in the order they were queued. Copying forward is right here because the target starts
    // before the source.
    std::copy(queue_ + 1, queue_ + queued_, queue_);
    --queued_;
    RunOne(pending);
    if (afterOperation_) afterOperation_(afterOperationData_);
    if (oneStep_) break;
  }
}

void TaskStack::RunOne(const Pending& pending) {
  Task* task = pending.task;
  PushOutcome outcome = kPushed;
  switch (pending.operation) {
    case kOpPush:
      PushTask(task, &outcome);
      break;
    case kOpPop:
      Pop();
      return;
    case kOpRemove:
      Remove(task);
      return;
    case kOpPopTo:
      if (IndexOf(task) >= 0) {
        PopTo(task);
        task->Release();  // the queue's own reference; the stack keeps its one
        return;
      }
      // Not on the stack: when the push is accepted, the queue's reference becomes the stack's.
      PopToTask(task, &outcome);
      break;
    default:
      return;
  }
  if (outcome == kPushed) return;
  // A refused queued task has no owner left.
  if (outcome == kActivateRefused) task->Stop();
  task->Release();
}

// --- Immediate operations ---

int32_t TaskStack::Push(Task* task) { return PushTask(task, nullptr); }

int32_t TaskStack::PushTask(Task* task, PushOutcome* outcome) {
  Task* previous = GetTop();
  tasks_.PushBack(task);
  if (previous && active_) previous->Deactivate();
  int32_t result = task->Start();
  PushOutcome refusal = kStartRefused;
  // An inactive stack only starts the task; the stack's own Activate reaches it later if it is
  // then on top.
  if (result <= 0 && active_) {
    result = task->Activate();
    refusal = kActivateRefused;
  }
  if (result <= 0) {
    if (outcome) *outcome = kPushed;
    return 0;
  }
  // The place is looked up afresh because Start or Activate may have changed the stack. Erasing
  // does not release, so the reference stays with whoever called.
  const int32_t index = IndexOf(task);
  if (index >= 0) tasks_.Erase(static_cast<uint32_t>(index));
  // Only an active stack deactivated the previous top; only then is it woken again.
  if (previous && active_) previous->Activate();
  if (outcome) *outcome = refusal;
  return result;
}

int32_t TaskStack::Pop() {
  if (tasks_.IsEmpty()) return 0;
  Task* top = GetTop();
  // Off the stack first, so that a GetTop call made during Deactivate or Stop no longer returns
  // this task.
  tasks_.Erase(tasks_.Count() - 1);
  int32_t result = active_ ? top->Deactivate() : 0;
  top->Stop();
  top->Release();
  if (Task* next = GetTop(); next && active_) result = std::max(result, next->Activate());
  return result;
}

int32_t TaskStack::Remove(Task* task) {
  const int32_t index = IndexOf(task);
  if (index < 0) return 0;
  // Taken before the erase shrinks the count: of three tasks, index 2 is the top, and only its
  // removal wakes the task beneath.
  const bool wasTop = static_cast<uint32_t>(index) == tasks_.Count() - 1;
  tasks_.Erase(static_cast<uint32_t>(index));
  int32_t result = (active_ && wasTop) ? task->Deactivate() : 0;
  task->Stop();
  task->Release();
  if (Task* next = GetTop(); wasTop && next && active_) result = std::max(result, next->Activate());
  return result;
}

int32_t TaskStack::PopTo(Task* task) { return PopToTask(task, nullptr); }

int32_t TaskStack::PopToTask(Task* task, PushOutcome* outcome) {
  if (outcome) *outcome = kPushed;
  // One deactivation serves the whole loop, since only the top is activated. A target that is
  // already the top is deactivated here and activated again below.
  if (active_ && !tasks_.IsEmpty()) GetTop()->Deactivate();
  while (!tasks_.IsEmpty() && GetTop() != task) {
    Task* top = GetTop();
    tasks_.Erase(tasks_.Count() - 1);
    top->Stop();
    top->Release();
  }
  if (!tasks_.IsEmpty()) return active_ ? task->Activate() : 0;
  PushTask(task, outcome);
  return 0;
}

void TaskStack::Clear() {
  // Deactivate clears active_, so the stack needs Activate again before tasks pushed later are
  // activated. Queued operations stay queued.
  if (active_) Deactivate();
  while (!tasks_.IsEmpty()) {
    Task* top = GetTop();
    tasks_.Erase(tasks_.Count() - 1);
    top->Stop();
    top->Release();
  }
}

// --- Queries ---

int32_t TaskStack::IndexOf(const Task* task) const {
  for (uint32_t i = 0; i < tasks_.Count(); ++i) {
    if (tasks_[i] == task) return static_cast<int32_t>(i);
  }
  return -1;
}

Task* TaskStack::FindByName(const char* name) const {
  for (Task* task : tasks_) {
    if (qon::StringCompare(task->GetName(), name) == 0) return task;
  }
  return nullptr;
}

bool TaskStack::Contains(const Task* task) const {
  if (!task) return false;
  for (Task* held : tasks_) {
    if (held == task) return true;
    if (const TaskContainer* inner = held->GetChildContainer(); inner && inner->Contains(task)) return true;
  }
  return false;
}

// --- Task slots ---

int32_t TaskStack::Update(uint32_t ms) {
  // A one-step stack holding A, with B and C queued, leaves both waiting. Once A is gone, the next
  // update pushes B and updates it at once; C waits until B has left.
  if (!oneStep_ || tasks_.IsEmpty()) RunPendingOps();
  Task* top = GetTop();
  if (!top) return 0;
  const int32_t result = top->Update(ms);
  RenderFrom(ms);
  // The top is read again because its update may have changed the stack. The check comes after
  // drawing, so a finished task is still drawn once more.
  if (Task* now = GetTop(); now && now->IsFinished()) Pop();
  return result;
}

void TaskStack::RenderFrom(uint32_t ms) {
  if (tasks_.IsEmpty()) return;
  // Down from the top through see-through tasks; the first opaque one and the
  // bottom are drawn whatever they report.
  uint32_t first = tasks_.Count() - 1;
  while (first > 0 && tasks_[first]->IsSeeThrough()) --first;
  // If only the top of three tasks is see-through, first goes from 2 to 1 and the tasks at 1 and 2
  // are drawn.
  for (uint32_t i = first; i < tasks_.Count(); ++i) tasks_[i]->Render(ms);
}

int32_t TaskStack::Render(uint32_t) { return 0; }

int32_t TaskStack::Activate() {
  active_ = true;
  Task* top = GetTop();
  return top ? top->Activate() : 0;
}

int32_t TaskStack::Deactivate() {
  active_ = false;
  if (Task* top = GetTop()) top->Deactivate();
  return 0;
}

int32_t TaskStack::Start() {
  started_ = true;
  return 0;
}

void TaskStack::Stop() {
  if (active_ && !tasks_.IsEmpty()) GetTop()->Deactivate();
  active_ = false;
  while (!tasks_.IsEmpty()) {
    Task* top = GetTop();
    tasks_.Erase(tasks_.Count() - 1);
    top->Stop();
    top->Release();
  }
  started_ = false;
}

bool TaskStack::IsFinished() { return tasks_.IsEmpty(); }
