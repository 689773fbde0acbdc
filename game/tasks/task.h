#pragma once
// Task: the unit of application flow. Every screen of the remastered layer (the
// menus, the classic game task, the overlay, message boxes) is a task held by a
// TaskList or a TaskStack.
//
// Int results of the virtual operations: a value greater than 0 is a refusal or
// a request to stop that containers hand up at once; 0 or less means go on.
//
// Ownership: a task is born with one reference. Handing it to a container (a
// push, TaskList::Add or a queue call) hands over that reference; when the
// container lets the task go it calls Stop and then Release. Main thread only:
// the count is a plain integer.

#include <cstdint>

#include "runtime/fixed_string.h"

class TaskContainer;

class Task {
 public:
  explicit Task(const char* name);
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;

  virtual int32_t Update(uint32_t ms);   // 0
  virtual int32_t Render(uint32_t ms);   // 0
  virtual bool IsSeeThrough();           // false: the tasks beneath are not drawn
  virtual int32_t Activate();            // 0
  virtual int32_t Deactivate();          // 0
  virtual int32_t Start();               // 0
  virtual void Stop();                   // nothing
  virtual bool IsFinished();             // false; a finished top is popped by its stack
  virtual TaskContainer* GetChildContainer();  // the container this task holds its own tasks in, or null

  void AddRef() { ++references_; }
  void Release();  // deletes the task when the last reference goes
  int32_t GetReferenceCount() const { return references_; }
  const qon::StringBase& GetName() const { return name_; }

 protected:
  virtual ~Task();  // through Release only

  TaskContainer* childContainer_ = nullptr;

 private:
  int32_t references_ = 1;
  qon::FixedString<31> name_;  // longer names are cut
};

// What TaskStack::Contains needs of a task's child container.
class TaskContainer {
 public:
  virtual bool Contains(const Task* task) const = 0;  // the task, or a task inside a held task's container

 protected:
  ~TaskContainer() = default;
};
