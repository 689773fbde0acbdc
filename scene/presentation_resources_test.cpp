/*
 * Checks the registration of the presentation's types and their type records. The first test hands
 * in a callback that probes the manager in the middle of registration, then takes the manager
 * through a failed load, pumping, waiting and destruction. The second compares each record's name,
 * size and id with the class constants, without needing a manager.
 */
#include "scene/presentation_resources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/fixed_string.h"
#include "runtime/hash_name.h"
#include "runtime/resource_manager.h"
#include "runtime/string.h"
#include "scene/index.h"
#include "scene/presentation_types.h"

namespace {

// The callback is a plain function pointer that receives only the manager, so the test passes its
// local vector through this pointer.
std::vector<std::string>* g_seen = nullptr;

// Stands in for the audio layer's registration: notes which presentation
// types exist when it is called.
void NoteTypesSoFar(qon::ResourceManager* manager) {
  for (const char* className : {IndexType().GetName(), kPresentationBundleClass, kCreditsClass,
                                kClassicCreditScriptClass, kFontDirectoryClass, kClipDataClass}) {
    // A null key means that the class is not registered yet, so only the classes already known are
    // noted.
    if (!manager->MakeKey(qon::String("x"), className).IsNull()) g_seen->push_back(className);
  }
}

TEST(PresentationResources, TypesAreRegisteredInOrderWithTheAudioTypesBeforeClipData) {
  std::vector<std::string> seen;
  g_seen = &seen;
  ASSERT_TRUE(RegisterResourceTypes(nullptr, &NoteTypesSoFar));
  qon::ResourceManager* manager = GetPresentationResourceManager();
  ASSERT_NE(manager, nullptr);
  // ClipData is probed too, but is missing from the expected list because its registration follows
  // the callback.
  EXPECT_EQ(seen, (std::vector<std::string>{IndexType().GetName(), kPresentationBundleClass, kCreditsClass,
                                            kClassicCreditScriptClass, kFontDirectoryClass}));
  EXPECT_FALSE(manager->MakeKey(qon::String("x"), kClipDataClass).IsNull());

  // A credits file that is not there fails to load.
  EXPECT_FALSE(
      manager->EnsureLoaded(manager->GetByClass(kCreditsClass, qon::String("ui/credits/credits.credits.xml"))));
  PumpResourceManager();
  WaitForResourceManagerIdle();
  EXPECT_TRUE(DestroyResourceManager());
  EXPECT_EQ(GetPresentationResourceManager(), nullptr);
  EXPECT_TRUE(DestroyResourceManager());  // nothing to destroy
  // The vector is a local of this test, so the pointer must not outlive it.
  g_seen = nullptr;
}

TEST(PresentationResources, TypeRecordsKeepTheirNamesAndSizes) {
  struct Case {
    qon::TypeDescriptor& type;
    const char* className;
    uint32_t size;
  };
  const Case cases[] = {{PresentationBundleType(), kPresentationBundleClass, 48},
                        {CreditsType(), kCreditsClass, 240},
                        {ClassicCreditScriptType(), kClassicCreditScriptClass, 32772},
                        {FontDirectoryType(), kFontDirectoryClass, 24},
                        {ClipDataType(), kClipDataClass, 96}};
  for (const Case& c : cases) {
    qon::FixedString<255> name;
    c.type.AppendFullName(name);
    // The class constants are written out by hand; this catches one that drifts from its record's
    // category and name.
    EXPECT_STREQ(name.CStr(), c.className);
    EXPECT_EQ(c.type.GetSize(), c.size) << c.className;
    EXPECT_EQ(c.type.GetTypeId(), qon::HashName(c.className));
  }
}

}  // namespace
