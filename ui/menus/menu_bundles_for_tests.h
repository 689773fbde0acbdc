#pragma once
// Test helper: the menus' sprite bundles, built with the builders from one
// grey sheet and listed in a root index of a scratch data folder, with the
// resource types, the reader threads and the index list the menus look them
// up through. Pump runs the manager until every queued load has ended.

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
#include "twodee/twodee_test_world.h"

namespace menus_testing {

class MenuBundles {
 public:
  static constexpr uint32_t kSheetSize = 1024;

  MenuBundles() { RegisterPresentationResourceTypes(&world_.Manager(), nullptr); }
  ~MenuBundles() {
    if (!mounted_) return;
    DestroyRootIndexList();
    world_.Manager().Update();
    qon::AsyncIO::Instance().Shutdown();
    qon::ThreadManager::Instance().ReleaseFinishedThreads();
  }
  MenuBundles(const MenuBundles&) = delete;
  MenuBundles& operator=(const MenuBundles&) = delete;

  // A bundle of sprites "name width height", each cut from the sheet's corner.
  void Add(const std::string& bundle, const std::vector<std::string>& sprites) {
    std::string source;
    for (const std::string& sprite : sprites) {
      const size_t first = sprite.find(' ');
      source += "sprite " + sprite.substr(0, first) + " textures/menu_sheet.png 0 0" + sprite.substr(first) + "\n";
    }
    presentation_tools::BundleSource parsed;
    std::string error;
    ASSERT_TRUE(presentation_tools::ParseBundleSource(source, &parsed, &error)) << error;
    const std::string file = "ui/bundle" + std::to_string(count_++) + ".bundle";
    world_.WriteFile(file, presentation_tools::WriteBundle(parsed));
    index_ += "bundle " + bundle + " " + file + "\n";
  }

  // A bundle the index names whose file is not there; its file's name.
  std::string AddMissing(const std::string& bundle) {
    const std::string file = "ui/bundle" + std::to_string(count_++) + ".bundle";
    index_ += "bundle " + bundle + " " + file + "\n";
    return file;
  }

  // A bundle the index names whose file is there but no bundle (cut to 12
  // bytes); its file's name.
  std::string AddDamaged(const std::string& bundle) {
    const std::string file = AddMissing(bundle);
    world_.WriteFile(file, std::vector<uint8_t>(12, 0));
    return file;
  }

  // The sheet and the index written; the menus find their bundles from now on.
  void Mount() {
    std::vector<uint8_t> png;
    std::string error;
    ASSERT_TRUE(Assets::EncodePng(Assets::AssetImage::Solid(kSheetSize, kSheetSize, 0x808080FFu), png, error)) << error;
    world_.WriteFile("textures/menu_sheet.png", png);
    IndexSource index;
    ASSERT_TRUE(ParseIndexSource(index_, &index, &error)) << error;
    world_.WriteFile(kRootIndexName, WriteIndex(index));
    if (!qon::ThreadManager::Instance().IsInitialized()) {
      ASSERT_TRUE(qon::ThreadManager::Instance().Initialize());
    }
    ASSERT_TRUE(qon::AsyncIO::Instance().Initialize(qon::MemoryManager::Instance().GetGlobalHeap()));
    mounted_ = true;
    ASSERT_TRUE(CreateRootIndexList(&world_.Manager(), {qon::String(kRootIndexName)}));
  }

  void Pump() {
    qon::ResourceManager& manager = world_.Manager();
    for (int pass = 0; pass < 10000 && manager.IsLoading(); ++pass) {  // the reader's threads may be slow under load
      manager.Update();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

 private:
  TwoDee::Testing::TestWorld world_;
  std::string index_;
  int count_ = 0;
  bool mounted_ = false;
};

}  // namespace menus_testing
