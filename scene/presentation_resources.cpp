/*
 * Owns the program's one resource manager through a file-local pointer and fills it with the
 * presentation's types. RegisterResourceTypes must come first; before it, and after
 * DestroyResourceManager, pumping and waiting do nothing. Loads move forward only as Update is
 * called, either once per pump or repeatedly while waiting.
 */
#include "scene/presentation_resources.h"

#include "platform/thread.h"
#include "runtime/resource_manager.h"
#include "runtime/string.h"
#include "scene/bundle.h"
#include "scene/classic_credit_script.h"
#include "scene/clip_data.h"
#include "scene/credits.h"
#include "scene/font_directory.h"
#include "scene/index.h"
#include "scene/presentation_types.h"

namespace {

qon::ResourceManager* g_manager = nullptr;

}  // namespace

void RegisterPresentationResourceTypes(qon::ResourceManager* manager, RegisterTypesFn registerAudioDataTypes) {
  if (manager == nullptr) return;
  manager->RegisterType("index", IndexType().GetName(), &LoadIndexResource, &FreeIndexResource);
  manager->RegisterType("bundle", kPresentationBundleClass, &LoadBundleResource, &FreeBundleResource);
  manager->RegisterType("credits", kCreditsClass, &LoadCreditsResource, &FreeCreditsResource);
  manager->RegisterType("classiccreditscript", kClassicCreditScriptClass, &LoadClassicCreditScriptResource,
                        &FreeClassicCreditScriptResource);
  manager->RegisterType("fontDirectory", kFontDirectoryClass, &LoadFontDirectoryResource, &FreeFontDirectoryResource);
  if (registerAudioDataTypes != nullptr) registerAudioDataTypes(manager);
  manager->RegisterType("clipdata", kClipDataClass, &LoadClipDataResource, &FreeClipDataResource);
}

bool RegisterResourceTypes(qon::Heap* heap, RegisterTypesFn registerAudioDataTypes) {
  // A second call keeps the existing manager and ignores its heap argument, but runs the
  // registrations on it again.
  if (g_manager == nullptr) g_manager = new qon::ResourceManager(heap);
  RegisterPresentationResourceTypes(g_manager, registerAudioDataTypes);
  return true;
}

qon::ResourceManager* GetPresentationResourceManager() { return g_manager; }

bool DestroyResourceManager() {
  if (g_manager != nullptr) {
    // The pointer is cleared last, so code run by Shutdown can still reach the manager.
    g_manager->Shutdown();
    delete g_manager;
    g_manager = nullptr;
  }
  return true;
}

void PumpResourceManager() {
  if (g_manager != nullptr) g_manager->Update();
}

void WaitForResourceManagerIdle() {
  // Update has to run inside the loop: waiting alone would leave work that needs this thread
  // undone.
  while (g_manager != nullptr && g_manager->IsLoading()) {
    g_manager->Update();
    platform::YieldThread();
  }
}
