// zem_monkey [--seed N] [--seconds S] [--save FILE] [--mix ...] [--window WxH] [--frame-ms MS|MIN-MAX]
//            [--answer-ms MS] [--transition-ms MS] [--hang-seconds S] [--keep-going] [--shot FILE.png]
//            [--trace] [--draw] [--first-run]
// Plays the program in the working folder with a seeded stream of random
// input and reports a crash, a hang, a fatal box, a screen that does not
// answer, a transition that never ends or a look at odds with the overlay
// (--help says more).
#include <cstdio>
#include <string>

#include "app/monkey/monkey_options.h"
#include "app/monkey/monkey_run.h"

int main(int argc, char** argv) {
  monkey::MonkeyOptions options;
  bool help = false;
  std::string error;
  if (!monkey::ParseMonkeyArguments(argc, argv, &options, &help, &error)) {
    std::fprintf(stderr, "zem_monkey: %s\n%s", error.c_str(), monkey::MonkeyUsage());
    return monkey::kCouldNotRun;
  }
  if (help) {
    std::fputs(monkey::MonkeyUsage(), stdout);
    return 0;
  }
  return monkey::RunMonkey(options);
}
