// vrask_runner <data folder> [--frames N] [--ticks N] [--heap KB] [--vars a,b,..]
//              [--key F:CODE] [--click F:X,Y[,BUTTONS]] [--gate F:G]
//              [--command F:CODE,VALUE] [--saves FOLDER]
// Runs the classic engine headless and prints each pass's messages and variables.
#include <cstdio>
#include <iostream>
#include <string>

#include "tools/vrask_runner/vrask_runner.h"

int main(int argc, char** argv) {
  vrask_runner::RunnerOptions options;
  std::string error;
  if (!vrask_runner::ParseRunnerArguments(argc, argv, &options, &error)) {
    std::fprintf(stderr, "vrask_runner: %s\n%s", error.c_str(), vrask_runner::RunnerUsage());
    return 2;
  }
  if (options.help) {
    std::fputs(vrask_runner::RunnerUsage(), stdout);
    return 0;
  }
  return vrask_runner::RunVrask(options, std::cout);
}
