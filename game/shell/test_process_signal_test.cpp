// A test process that has started SDL, as every window test does, still ends
// when it is sent SIGTERM: SDL would have made the signal a quit event, and
// the test would have gone on.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

namespace {

TEST(TestProcess, EndsOnSigtermWithSdlStarted) {
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    // The event subsystem is where SDL puts its signal handlers; it needs no display.
    if (SDL_Init(SDL_INIT_EVENTS) != 0) _exit(3);
    raise(SIGTERM);
    _exit(0);  // still here: the signal was swallowed
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_NE(WIFEXITED(status) ? WEXITSTATUS(status) : 0, 3) << "SDL did not start";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM)
      << "the process went on (exit status " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1) << ")";
}

}  // namespace
