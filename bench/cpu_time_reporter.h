#pragma once
// A console reporter that keeps each run's CPU time per iteration (the median when
// repetitions are asked for), so a program can print a ratio. Times are keyed by
// the run's full name: "BM_Pair<HeapApi>/64" and "BM_Pair<HeapApi>/256" are two
// entries, and a run measured over the process is "BM_Name/process_time".

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class CpuTimeReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      if (run.iterations > 0) times[run.run_name.str()] = run.GetAdjustedCPUTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // CPU time of `numerator` over that of `denominator`; false when either run is
  // missing (filtered out) or the denominator took no time.
  bool Ratio(const std::string& numerator, const std::string& denominator, double* ratio) const {
    const auto n = times.find(numerator);
    const auto d = times.find(denominator);
    if (n == times.end() || d == times.end() || d->second <= 0) return false;
    *ratio = n->second / d->second;
    return true;
  }

  std::map<std::string, double> times;
};
