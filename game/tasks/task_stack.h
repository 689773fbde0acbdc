#pragma once
// TaskStack: a modal stack of tasks. Only the top is updated; see-through tops
// let the tasks beneath them be drawn (bottom first) but not updated. Tasks may
// ask for stack changes during an update through the queue, which runs at the
// start of the stack's next update.
//
// Ownership: Push, QueuePush and QueuePopTo take over one reference from the
// caller. A task already on the stack given to QueuePopTo needs a reference of
// its own (AddRef first); the pop-to releases it. A queued task that never
// makes it onto the stack (queue full, or Start/Activate refused) is stopped
// when it had started and released. A direct Push that is refused leaves the
// reference with the caller.

#include <cstdint>

#include "game/tasks/task.h"
#include "runtime/array.h"

class TaskStack : public Task, public TaskContainer {
 public:
  static constexpr uint32_t kQueueCapacity = 16;
  enum Operation : int32_t { kOpPush = 0, kOpPop = 1, kOpRemove = 2, kOpPopTo = 3 };
  using AfterOperationFn = void (*)(void* data);

  // oneStep: the queue runs only while the stack is empty, one operation per update.
  TaskStack(const char* name, bool oneStep);

  bool QueuePush(Task* task);   // false: the queue was full and the task was released
  bool QueuePopTo(Task* task);  // the same
  int32_t Push(Task* task);     // > 0: refused, the task is off the stack again and still the caller's
  int32_t Pop();
  int32_t Remove(Task* task);   // 0 when the task is not on the stack
  int32_t PopTo(Task* task);    // pushes the task when it was not on the stack
  void RunPendingOps();
  void Clear();                 // deactivates when active, then stops and releases every task, top first

  Task* GetTop() const { return tasks_.IsEmpty() ? nullptr : tasks_[tasks_.Count() - 1]; }
  Task* FindByName(const char* name) const;  // the lowest task of that name, or null
  bool HasTaskNamed(const char* name) const { return FindByName(name) != nullptr; }
  bool Contains(const Task* task) const override;
  bool IsActive() const { return active_; }
  bool IsEmpty() const { return tasks_.IsEmpty(); }
  uint32_t GetCount() const { return tasks_.Count(); }
  Task* GetAt(uint32_t index) const { return tasks_[index]; }  // 0 is the bottom
  uint32_t GetQueuedCount() const { return queued_; }
  bool IsQueued(const Task* task) const;  // waits in the queue (compares pointers only)

  // Called after each queued operation ran (the pointer follows the menu state).
  void SetAfterOperation(AfterOperationFn fn, void* data) {
    afterOperation_ = fn;
    afterOperationData_ = data;
  }

  int32_t Update(uint32_t ms) override;
  int32_t Render(uint32_t ms) override;  // 0: rendering happens inside Update
  int32_t Activate() override;           // the top's activation
  int32_t Deactivate() override;         // 0
  int32_t Start() override;
  void Stop() override;
  bool IsFinished() override;  // empty

 protected:
  ~TaskStack() override;

 private:
  struct Pending {
    int32_t operation;
    Task* task;
  };
  enum PushOutcome { kPushed, kStartRefused, kActivateRefused };

  bool Queue(int32_t operation, Task* task);
  int32_t PushTask(Task* task, PushOutcome* outcome);
  int32_t PopToTask(Task* task, PushOutcome* outcome);
  void RunOne(const Pending& pending);
  int32_t IndexOf(const Task* task) const;
  void RenderFrom(uint32_t ms);

  qon::Array<Task*> tasks_;
  bool started_ = false;
  bool active_ = false;
  bool oneStep_;
  Pending queue_[kQueueCapacity] = {};
  uint32_t queued_ = 0;
  AfterOperationFn afterOperation_ = nullptr;
  void* afterOperationData_ = nullptr;
};
