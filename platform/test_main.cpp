// The main of every test program: GoogleTest's, with SDL told to leave
// SIGINT and SIGTERM alone. SDL would turn them into a quit event for the
// window to handle, so that a window test took a request to stop for the
// player closing the game, failed on what followed and carried on; a test
// process told to stop must stop.
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  setenv("SDL_NO_SIGNAL_HANDLERS", "1", 1);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
