// Loading pictures and effects by name through the runtime's file system, from
// the default resources the asset builder wrote into the build tree.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "render/imaging/png_reader.h"
#include "render/pixel_format.h"
#include "render/recording_gl_scope.h"
#include "render/rnative_effect.h"
#include "render/texture_record.h"
#include "runtime/io/file_system.h"
#include "runtime/memory_manager.h"

namespace Renderer {
namespace {

// Runs each test with the working directory at ZEM_ASSET_DIR and the runtime's file system
// started. The working directory belongs to the whole process, so the old one is kept and restored
// for the tests that follow.
class DataFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char previous[PATH_MAX];
    ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
    previous_ = previous;
    ASSERT_EQ(chdir(ZEM_ASSET_DIR), 0) << ZEM_ASSET_DIR;
    // Started after the change of directory and shut down before the way back, so it is up only
    // while the asset directory is current.
    qon::FileSystem::Instance().Initialize(qon::MemoryManager::Instance().GetGlobalHeap(), true);
  }
  void TearDown() override {
    qon::FileSystem::Instance().Shutdown();
    ASSERT_EQ(chdir(previous_.c_str()), 0);
  }

  RecordingGlScope scope_;
  std::string previous_;
};

TEST_F(DataFileTest, DefaultTexturesLoadByName) {
  for (const char* name : {"textures/white4x4.png", "textures/black4x4.png"}) {
    TextureRecord record;
    ASSERT_TRUE(record.LoadFromFile(name, nullptr)) << name;
    EXPECT_EQ(record.width, 4u);
    EXPECT_EQ(record.format, static_cast<uint32_t>(kFormatPngRgb));
    EXPECT_NE(record.glName, 0u);
  }
  // Each record dies at the end of its pass, but the recording keeps one upload per picture in
  // loop order, so index 0 is the white one.
  EXPECT_EQ(scope_.gl.uploads.size(), 2u);
  // White comes out of the reader as (Co, Cg, alpha, Y) = (128, 128, 255, 255) per texel.
  std::vector<uint8_t> white;
  // 16 texels of 4 bytes give the 64 bytes of a 4 x 4 picture.
  for (int i = 0; i < 16; ++i) white.insert(white.end(), {128, 128, 255, 255});
  EXPECT_EQ(scope_.gl.uploads[0], white);
}

// An absent file, a .bmp name and a name that climbs out with ".." must all fail without leaving a
// GL name or a width behind.
TEST_F(DataFileTest, MissingOrUnknownPictureLeavesTheRecordEmpty) {
  for (const char* name : {"textures/missing.png", "textures/white4x4.bmp", "../escape.png"}) {
    TextureRecord record;
    EXPECT_FALSE(record.LoadFromFile(name, nullptr)) << name;
    EXPECT_EQ(record.glName, 0u);
    EXPECT_EQ(record.width, 0u);
  }
}

TEST_F(DataFileTest, DefaultEffectsReadTheirGlFiles) {
  for (const char* name : {"shaders/sprite2d.fx", "shaders/sprite2d_point.fx", "shaders/rendertarget.fx",
                           "shaders/rendertarget_point.fx"}) {
    scope_.gl.Reset();
    RNativeEffect effect(name);
    ASSERT_NE(effect.GetProgram(), nullptr);
    EXPECT_NE(effect.GetProgram()->Program(), 0u) << name;
    EXPECT_EQ(effect.GetProgram()->BuiltInFlags(), 0b111u) << "World, Projection and BaseTexture";
  }
  // One effect may declare at most 8 attributes, so 12 can only be the sum over the four effects;
  // the Reset in the loop does not clear these names.
  EXPECT_EQ(scope_.gl.attribNames.size(), 12u);
}

// A false Begin must not upset the caller's usual sequence, so a setter and End still run after
// it.
TEST_F(DataFileTest, EffectWithoutItsFileHasNoProgramButKeepsWorking) {
  RNativeEffect effect("shaders/missing.fx");
  EXPECT_FALSE(effect.Begin());
  effect.SetFloat(1, 2.0f);
  effect.End();
  const std::string longName(300, 'a');
  RNativeEffect tooLong(longName.c_str());
  EXPECT_FALSE(tooLong.Begin());
  tooLong.End();
}

}  // namespace
}  // namespace Renderer
