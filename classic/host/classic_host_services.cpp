#include "classic/host/classic_host_services.h"

#include "classic/host/headless_host.h"

namespace {

struct ServiceSlots {
  ClassicHostServices services;
  HeadlessClassicShell headlessShell;
  HeadlessClassicPresentation headlessPresentation;
  HeadlessClassicAudio headlessAudio;
};

ServiceSlots& slots() {
  static ServiceSlots instance;
  return instance;
}

}  // namespace

// Copies the pointers only, so the implementations must outlive their use; an empty argument
// brings back the headless ones.
void SetClassicHostServices(const ClassicHostServices& services) { slots().services = services; }

IClassicShellServices& ClassicShell() {
  ServiceSlots& s = slots();
  return s.services.shell ? *s.services.shell : s.headlessShell;
}

IClassicPresentationServices& ClassicPresentation() {
  ServiceSlots& s = slots();
  return s.services.presentation ? *s.services.presentation : s.headlessPresentation;
}

IClassicAudioServices& ClassicAudio() {
  ServiceSlots& s = slots();
  return s.services.audio ? *s.services.audio : s.headlessAudio;
}
