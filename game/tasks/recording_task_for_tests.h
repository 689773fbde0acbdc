/*
 * Records the order of a task's calls for a test to compare. Most overrides go through Note, which
 * logs the name and the call and hands back the preset result; the two queries, IsSeeThrough and
 * IsFinished, answer without a log entry.
 */
#pragma once
// Test helper: a task that writes every call it receives into a shared log
// ("A.update", "A.start", ...) and answers with results the test sets.

#include <string>
#include <vector>

#include "game/tasks/task.h"

class RecordingTask : public Task {
 public:
  // The log is borrowed and may be null; it must outlive the task, whose destructor still writes
  // "deleted".
  RecordingTask(const char* name, std::vector<std::string>* log) : Task(name), log_(log) {}

  int32_t Update(uint32_t) override { return Note("update", updateResult); }
  int32_t Render(uint32_t) override { return Note("render", 0); }
  bool IsSeeThrough() override { return seeThrough; }
  int32_t Activate() override { return Note("activate", activateResult); }
  int32_t Deactivate() override { return Note("deactivate", 0); }
  int32_t Start() override { return Note("start", startResult); }
  void Stop() override { Note("stop", 0); }
  bool IsFinished() override { return finished; }
  void SetChildContainer(TaskContainer* container) { childContainer_ = container; }

  bool seeThrough = false;
  bool finished = false;
  int32_t updateResult = 0;
  int32_t startResult = 0;
  int32_t activateResult = 0;

 protected:
  // Protected, so tests cannot delete the task directly or put it on the stack.
  ~RecordingTask() override { Note("deleted", 0); }

 private:
  int32_t Note(const char* what, int32_t result) {
    if (log_) log_->push_back(std::string(GetName().CStr()) + "." + what);
    return result;
  }
  std::vector<std::string>* log_;
};
