#pragma once
// Tests: runs a piece of code in a forked child that an alarm ends should it
// wait, so a test of something that must never block (a named pipe, a device)
// fails instead of hanging the test program. What the child writes to its
// stream comes back as the report, through a file of its own.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>

namespace child_run {

struct ChildRun {
  int status = -1;  // the child's exit status; -1 when it did not exit by itself (the alarm ended it)
  std::string report;
};

// body's return value is the child's exit status (0-255).
inline ChildRun RunInChild(const std::function<int(std::ostream&)>& body, unsigned seconds = 30) {
  ChildRun result;
  // A name no other run shares, even one running at the same time.
  std::string name = (std::filesystem::temp_directory_path() / "zem_child_report_XXXXXX").string();
  const int descriptor = mkstemp(name.data());
  if (descriptor < 0) return result;
  close(descriptor);
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    alarm(seconds);
    std::ofstream report(name, std::ios::trunc | std::ios::binary);
    const int status = body(report);
    report.close();
    _exit(status);
  }
  int status = 0;
  if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) result.status = WEXITSTATUS(status);
  std::ifstream report(name, std::ios::binary);
  result.report.assign(std::istreambuf_iterator<char>(report), std::istreambuf_iterator<char>());
  std::error_code ignored;
  std::filesystem::remove(name, ignored);
  return result;
}

}  // namespace child_run
