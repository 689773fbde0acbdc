// The shell's sprite bundles from the presentation index: a named bundle
// loads in the background and gives its images; a named bundle whose file is
// missing is reported failed once its load ended; unknown names give nothing.
#include "game/view/scene_presentation_sprites.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "runtime/io/async_io.h"
#include "runtime/memory_manager.h"
#include "runtime/resource_manager.h"
#include "runtime/thread_manager.h"
#include "scene/presentation_index.h"
#include "scene/presentation_resources.h"
#include "tools/assets/png_file.h"
#include "tools/presentation/bundle_writer.h"
#include "tools/remaster/index_source.h"
#include "twodee/image.h"
#include "twodee/twodee_resources.h"
#include "twodee/twodee_test_world.h"

namespace {

// Writes a small presentation into a test world, then follows two bundles through their background
// load, one whole and one without its file.
TEST(ScenePresentationSprites, BundlesComeFromTheIndexAndFailedOnesAreReported) {
  TwoDee::Testing::TestWorld world;
  qon::ResourceManager& manager = world.Manager();
  RegisterPresentationResourceTypes(&manager, nullptr);
  std::vector<uint8_t> png;
  std::string error;
  ASSERT_TRUE(Assets::EncodePng(Assets::AssetImage::Solid(64, 32, 0x808080FFu), png, error)) << error;
  world.WriteFile("textures/sheet.png", png);
  presentation_tools::BundleSource bundle;
  // The sprite is a 48 x 27 part at the corner of the 64 x 32 sheet, so its width can be told from
  // the sheet's.
  ASSERT_TRUE(presentation_tools::ParseBundleSource("sprite StartScreen textures/sheet.png 0 0 48 27\n", &bundle,
                                                    &error)) << error;
  world.WriteFile("ui/title.bundle", presentation_tools::WriteBundle(bundle));
  IndexSource index;
  // Both names are in the index, but ui/absent.bundle is not written, so Icons can be found and
  // still fail to load.
  ASSERT_TRUE(ParseIndexSource("bundle en.TitleScreen ui/title.bundle\nbundle Icons ui/absent.bundle\n", &index,
                               &error)) << error;
  world.WriteFile(kRootIndexName, WriteIndex(index));
  // The thread manager is a process-wide singleton that this test leaves initialized at its end,
  // so it may already be running here.
  if (!qon::ThreadManager::Instance().IsInitialized()) {
    ASSERT_TRUE(qon::ThreadManager::Instance().Initialize());
  }
  ASSERT_TRUE(qon::AsyncIO::Instance().Initialize(qon::MemoryManager::Instance().GetGlobalHeap()));
  ASSERT_TRUE(CreateRootIndexList(&manager, {qon::String(kRootIndexName)}));
  {
    // The inner scope ends the bundle handles' lives before the index list is destroyed and the
    // file reader shut down below.
    ScenePresentationSprites sprites;
    EXPECT_TRUE(sprites.FindBundle("Unknown").IsNull());
    const qon::ResourceHandle title = sprites.FindBundle("en.TitleScreen");
    const qon::ResourceHandle icons = sprites.FindBundle("Icons");
    ASSERT_FALSE(title.IsNull());
    ASSERT_FALSE(icons.IsNull());
    // A load that is merely unfinished must not count as failed, and this test has not updated the
    // manager yet.
    EXPECT_FALSE(sprites.HasBundleFailed(title));  // queued, not ended
    EXPECT_FALSE(sprites.HasBundleFailed(icons));
    EXPECT_TRUE(sprites.FindImage(title, "StartScreen").IsNull());  // not loaded yet
    // Bounded, so a load that never ends makes the readiness check below fail instead of hanging
    // the test.
    for (int pass = 0; pass < 10000 && manager.IsLoading(); ++pass) {  // the reader's threads may be slow under load
      manager.Update();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(title.IsReady());
    EXPECT_FALSE(sprites.HasBundleFailed(title));
    EXPECT_TRUE(sprites.HasBundleFailed(icons));
    const TwoDee::Image* image = TwoDee::GetReadyImage(sprites.FindImage(title, "StartScreen"));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), 48u);
    // Two ways to get no image: a loaded bundle without that name, and a bundle that never became
    // ready.
    EXPECT_TRUE(sprites.FindImage(title, "StartScreen8Bit").IsNull());
    EXPECT_TRUE(sprites.FindImage(icons, "StartScreen").IsNull());
  }
  // The index list goes first, and the manager gets one more update while the file reader is still
  // up.
  DestroyRootIndexList();
  manager.Update();
  qon::AsyncIO::Instance().Shutdown();
  qon::ThreadManager::Instance().ReleaseFinishedThreads();
}

}  // namespace
