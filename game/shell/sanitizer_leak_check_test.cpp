// The sanitizer tree's leak check as the test runs meet it: a process that
// opens the window with its GL context and closes it again (the GL driver is
// loaded and unloaded on the way, leaving its own process-lifetime blocks)
// ends without a leak report, while a block our own code loses in the same
// process fails it and is named. The check runs in a child process of this
// program, whose exit status and report the test reads; it needs the leak
// checker and a display, and is skipped elsewhere.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "game/shell/sdl_host.h"

namespace {

constexpr const char* kChildVariable = "ZEM_LEAK_CHECK_CHILD";
constexpr const char* kLoseABlock = "lose";
constexpr size_t kLostBytes = 4321;  // a size nothing else allocates, to find in the report

// Allocates a block and drops its only pointer. Not inlined, so that no copy of
// the pointer stays in the caller's frame, which the checker scans.
[[gnu::noinline]] void LoseABlock() {
  void* volatile block = std::malloc(kLostBytes);
  static_cast<char*>(block)[0] = 1;
  block = nullptr;
}

// The child's part: the window and its context opened and closed as the
// program does, SDL quit (the driver unloaded), and our block lost if asked.
int RunChild(bool loseABlock) {
  if (loseABlock) LoseABlock();
  if (!HostCreateWindow()) return 3;
  HostPresent();
  HostShutdown();
  return 0;
}

struct ChildRun {
  int status = -1;
  std::string report;
};

// Runs this test again in a fresh process of this program in child mode, its
// standard error into a file.
ChildRun RunInAChild(const char* mode) {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
  const std::string reportPath = testing::TempDir() + "zem_leak_check_" + std::to_string(getpid()) + ".txt";
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    setenv(kChildVariable, mode, 1);
    if (std::freopen(reportPath.c_str(), "w", stderr) == nullptr) _exit(126);
    if (std::freopen("/dev/null", "w", stdout) == nullptr) _exit(126);
    execl("/proc/self/exe", "zem_game_shell_tests", filter.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  ChildRun run;
  if (child > 0) waitpid(child, &run.status, 0);
  if (FILE* file = std::fopen(reportPath.c_str(), "r")) {
    char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0) run.report.append(buffer, got);
    std::fclose(file);
  }
  std::filesystem::remove(reportPath);
  return run;
}

bool LeakCheckerIsOn() {
#ifdef ZEMBROLIA_SANITIZE
  const char* options = std::getenv("ASAN_OPTIONS");
  return options == nullptr || std::string(options).find("detect_leaks=0") == std::string::npos;
#else
  return false;
#endif
}

TEST(SanitizerLeakCheck, AProcessThatOpenedTheGlDriverFailsOnlyForOurOwnLostBlock) {
  if (const char* mode = std::getenv(kChildVariable)) {
    ASSERT_EQ(RunChild(std::string(mode) == kLoseABlock), 0);
    return;
  }
  if (!LeakCheckerIsOn()) GTEST_SKIP() << "the leak checker runs in the sanitizer tree only";
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no DISPLAY: the GL driver needs X";
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  char folder[] = "/tmp/zem_leak_check_XXXXXX";  // the window's placement file goes here
  ASSERT_NE(mkdtemp(folder), nullptr);
  setenv("XDG_DATA_HOME", folder, 1);

  const ChildRun clean = RunInAChild("keep");
  EXPECT_TRUE(WIFEXITED(clean.status) && WEXITSTATUS(clean.status) == 0)
      << "the GL driver's own blocks failed the run:\n" << clean.report;
  EXPECT_EQ(clean.report.find("LeakSanitizer"), std::string::npos) << clean.report;

  const ChildRun lost = RunInAChild(kLoseABlock);
  EXPECT_TRUE(WIFEXITED(lost.status) && WEXITSTATUS(lost.status) != 0) << "our lost block passed:\n" << lost.report;
  EXPECT_NE(lost.report.find("Direct leak of " + std::to_string(kLostBytes) + " byte(s) in 1 object(s)"),
            std::string::npos)
      << lost.report;
  EXPECT_NE(lost.report.find("LoseABlock"), std::string::npos) << "the report names where it was lost:\n"
                                                                  << lost.report;
  EXPECT_NE(lost.report.find("SUMMARY: AddressSanitizer: " + std::to_string(kLostBytes) + " byte(s) leaked"),
            std::string::npos)
      << "nothing but our block is reported:\n" << lost.report;
  std::filesystem::remove_all(folder);
}

}  // namespace
