// zindle_runner <data folder> [switches]: runs the Zindle interpreter headless
// (switches: tools/zindle/zindle_runner.h).
#include <cstdio>
#include <iostream>

#include "tools/zindle/zindle_runner.h"

// Parses the arguments, then runs the game with its report on stdout; the run's 0 or 1 becomes the
// exit code.
int main(int argc, char** argv) {
  zindle_runner::RunnerOptions options;
  std::string error;
  if (!zindle_runner::ParseRunnerArguments(argc, argv, &options, &error)) {
    std::fprintf(stderr, "zindle_runner: %s\n%s", error.c_str(), zindle_runner::RunnerUsage());
    return 2;
  }
  // Parsing succeeds as soon as it meets --help, so dataFolder may still be empty here and must
  // not reach RunZindle.
  if (options.help) {
    std::fputs(zindle_runner::RunnerUsage(), stdout);
    return 0;
  }
  return zindle_runner::RunZindle(options, std::cout);
}
