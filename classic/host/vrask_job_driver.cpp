/*
 * Runs the engine as one fiber job that advances only when Frame gives it a turn. Start sets up
 * the rings, the heap request and the yield hook before it creates the job, and Stop drives the
 * same Frame until the job ends. The file-level pointers lead the static yield hook to the counter
 * of the driver started last.
 */
#include "classic/host/vrask_job_driver.h"

#include "classic/engine/main_loop.h"
#include "classic/engine/script_state.h"
#include "classic/engine/vrask_state.h"
#include "classic/host/classic_command_ring.h"
#include "classic/host/classic_message_ring.h"

namespace vrask {

namespace {
VraskJobDriver* g_running = nullptr;  // the driver whose job is running; the yield hook counts for it
uint32_t* g_yieldCounter = nullptr;
}  // namespace

VraskJobDriver::~VraskJobDriver() {
  // The job has to end before the manager shuts down, because Stop still runs it through RunOnce.
  if (job_ && !job_.IsDone()) Stop();
  manager_.Shutdown();
  if (g_running == this) {
    g_running = nullptr;
    g_yieldCounter = nullptr;
  }
}

void VraskJobDriver::YieldJob() {
  if (g_yieldCounter) ++*g_yieldCounter;
  qon::Job::Yield();
}

bool VraskJobDriver::Start(int heapKb) {
  if (!manager_.IsInitialized() && !manager_.Initialize()) return false;
  ClassicMessageRing::CreateAll();
  ClassicCommandRing::Create();
  scriptState().heapSizeRequest = heapKb;
  vraskState().host.yieldJob = &VraskJobDriver::YieldJob;
  g_running = this;
  g_yieldCounter = &yields_;
  job_ = manager_.CreateJob("Vrask", vraskJobEntry, nullptr);
  return static_cast<bool>(job_);
}

void VraskJobDriver::Frame(int ticks) {
  HostState& host = vraskState().host;
  // The timer is checked before every tick, so a callback that removes it ends the pumping at
  // once.
  for (int i = 0; i < ticks && host.timerInstalled && host.timerCallback; ++i) host.timerCallback();
  manager_.RunOnce();
}

bool VraskJobDriver::Finished() const { return !job_ || job_.IsDone(); }

void VraskJobDriver::Stop() {
  vraskState().quit = true;
  vraskState().host.runGate = -1;
  for (int guard = 0; guard < 100000 && !Finished(); ++guard) Frame(4);
}

}  // namespace vrask
