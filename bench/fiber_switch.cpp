// A fiber switch against a thread handoff: the cost of passing control once
// there and back. Cooperative jobs rely on the first being far cheaper; the
// ratio (of CPU times) is printed at the end.

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "bench/cpu_time_reporter.h"
#include "platform/fiber.h"
#include "runtime/fiber_manager.h"

namespace {

struct Bouncer {
  platform::Fiber* home = nullptr;
};

void BounceForever(void* data) {
  Bouncer* bouncer = static_cast<Bouncer*>(data);
  for (;;) {
    platform::SwitchToFiber(bouncer->home);
  }
}

void BM_FiberSwitchRoundTrip(benchmark::State& state) {
  Bouncer bouncer;
  bouncer.home = platform::ConvertThreadToFiber(nullptr);
  platform::Fiber* fiber = platform::CreateFiber(0, &BounceForever, &bouncer);
  for (auto _ : state) {
    platform::SwitchToFiber(fiber);  // there and back
  }
  platform::DeleteFiber(fiber);  // parked inside its loop; never resumed again
  platform::ConvertFiberToThread();
}
BENCHMARK(BM_FiberSwitchRoundTrip);

int32_t YieldForever(void*) {
  while (qon::Job::GetCurrent().GetState() != qon::Job::kCancelRequested) {
    qon::Job::Yield();
  }
  return 0;
}

// One scheduling pass over a single yielding job: what a frame pays per job.
void BM_JobPass(benchmark::State& state) {
  qon::FiberManager manager;
  manager.Initialize();
  qon::JobHandle job = manager.CreateJob("bench", &YieldForever, nullptr);
  for (auto _ : state) {
    manager.RunOnce();
  }
  job.Cancel();
  job.Reset();
  manager.Shutdown();
}
BENCHMARK(BM_JobPass);

void BM_ThreadHandoffRoundTrip(benchmark::State& state) {
  std::mutex mutex;
  std::condition_variable changed;
  int turn = 0;  // 0: main's, 1: the partner's, 2: stop
  std::thread partner([&] {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      changed.wait(lock, [&] { return turn != 0; });
      if (turn == 2) return;
      turn = 0;
      changed.notify_all();
    }
  });
  for (auto _ : state) {
    std::unique_lock<std::mutex> lock(mutex);
    turn = 1;
    changed.notify_all();
    changed.wait(lock, [&] { return turn == 0; });
  }
  {
    std::lock_guard<std::mutex> lock(mutex);
    turn = 2;
  }
  changed.notify_all();
  partner.join();
}
// Two threads take part: the CPU time of the whole process counts.
BENCHMARK(BM_ThreadHandoffRoundTrip)->MeasureProcessCPUTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  CpuTimeReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  double ratio = 0;
  if (reporter.Ratio("BM_ThreadHandoffRoundTrip/process_time", "BM_FiberSwitchRoundTrip", &ratio)) {
    std::printf("thread handoff / fiber switch: %.1fx\n", ratio);
  }
  if (reporter.Ratio("BM_ThreadHandoffRoundTrip/process_time", "BM_JobPass", &ratio)) {
    std::printf("thread handoff / job pass: %.1fx\n", ratio);
  }
  benchmark::Shutdown();
  return 0;
}
