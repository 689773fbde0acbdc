#pragma once
// TaskList: tasks side by side. Each update walks the children in order,
// updating and rendering each; finished children are taken out during the walk.
// Children added while the list is active are activated at once.

#include <cstdint>

#include "game/tasks/task.h"
#include "runtime/array.h"

class TaskList : public Task, public TaskContainer {
 public:
  explicit TaskList(const char* name);

  // Takes over the reference; starts it, and activates it when the list is
  // active. Returns its Start's result (0: started).
  int32_t Add(Task* task);
  bool IsActive() const { return active_; }
  bool IsEmpty() const { return children_.IsEmpty(); }
  uint32_t GetCount() const { return children_.Count(); }
  Task* GetAt(uint32_t index) const { return children_[index]; }

  int32_t Update(uint32_t ms) override;  // updates and renders every child; a positive update result ends the walk
  int32_t Render(uint32_t ms) override;  // 0: rendering happens inside Update
  int32_t Activate() override;
  int32_t Deactivate() override;  // from the last activated child down
  int32_t Start() override;
  void Stop() override;           // stops and releases every child, last first
  bool IsFinished() override;     // empty
  bool Contains(const Task* task) const override;

 protected:
  ~TaskList() override;

 private:
  qon::Array<Task*> children_;
  int32_t cursor_ = -1;  // index of the last child activated
  bool started_ = false;
  bool active_ = false;
};
