/*
 * Runs the renderer's resource functions against a recording GL and asset files on disk, so
 * results are checked both in the handles and in the GL calls sent. Asset names are relative
 * paths, so each test first changes the working directory, then starts the file system and calls
 * Init with its own manager. Teardown goes the other way: the static handles are released before
 * the manager that made them shuts down. Tests that count GL calls clear the recorder just before
 * the step they check.
 */
#include "render/render_resources.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/file.h"
#include "render/pixel_format.h"
#include "render/recording_gl_scope.h"
#include "render/render_type_descriptors.h"
#include "render/rnative_effect.h"
#include "render/rnative_render_target.h"
#include "render/rnative_surface.h"
#include "render/vertex_stream.h"
#include "runtime/io/file_system.h"
#include "runtime/memory_manager.h"
#include "runtime/resource_entry.h"
#include "runtime/resource_manager.h"

namespace Renderer {
namespace {

using Call = RecordingGlApi;

class RenderResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char previous[PATH_MAX];
    ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
    // Kept in a member because the local buffer is gone by TearDown, which has to restore the
    // directory for later tests.
    previous_ = previous;
    ASSERT_EQ(chdir(ZEM_ASSET_DIR), 0);
    qon::FileSystem::Instance().Initialize(qon::MemoryManager::Instance().GetGlobalHeap(), true);
    ASSERT_TRUE(Init(&manager_));
  }
  void TearDown() override {
    // The default handles are static and would be carried into the next test, so they are dropped
    // while manager_ is still alive.
    ReleaseRenderResources();
    manager_.Update();
    manager_.Shutdown();
    qon::FileSystem::Instance().Shutdown();
    ASSERT_EQ(chdir(previous_.c_str()), 0);
  }

  // Members are destroyed in reverse order, so the manager goes first and the recording GL
  // outlasts it.
  RecordingGlScope scope_;
  qon::ResourceManager manager_{nullptr};
  std::string previous_;
};

TEST_F(RenderResourcesTest, SurfaceLookupsUseTheSurfaceType) {
  // A lookup gives a handle with an entry but no object, so being non-null and being ready are
  // separate questions. An empty name gives a null handle.
  qon::ResourceHandle white = GetSurface("textures/white4x4.png");
  ASSERT_FALSE(white.IsNull());
  EXPECT_STREQ(white.GetEntry()->key.type, "surface");
  EXPECT_FALSE(white.IsReady()) << "a lookup never loads";
  EXPECT_TRUE(GetSurface("").IsNull());
}

TEST_F(RenderResourcesTest, DefaultResourcesLoadAndTheDefaultEffectsAreDestroyed) {
  ASSERT_TRUE(LoadDefaultResources());
  EXPECT_TRUE(GetBlackTexture().IsReady());
  EXPECT_TRUE(GetWhiteTexture().IsReady());
  EXPECT_EQ(static_cast<RNativeSurface*>(GetWhiteTexture().Get())->GetWidth(), 4u);
  // The first index is the renderTarget flag, the second pointFilter: names[1][0] is
  // "shaders/rendertarget.fx".
  const char* names[2][2] = {{"shaders/sprite2d.fx", "shaders/sprite2d_point.fx"},
                             {"shaders/rendertarget.fx", "shaders/rendertarget_point.fx"}};
  for (int target = 0; target < 2; ++target)
    for (int point = 0; point < 2; ++point) {
      const qon::ResourceHandle& handle = GetDefaultEffect(target != 0, point != 0);
      ASSERT_TRUE(handle.IsReady());
      EXPECT_STREQ(handle.GetEntry()->key.name.CStr(), names[target][point]);
      // Program name 0 means no program in GL, so a ready handle alone would not prove that the
      // effect can draw.
      EXPECT_NE(static_cast<RNativeEffect*>(handle.Get())->GetProgram()->Program(), 0u);
    }
  RNativeEffect* sprite = static_cast<RNativeEffect*>(GetDefaultEffect(false, false).Get());
  // Recording restarts here so that only Shutdown's calls count. Program 1 must be deleted exactly
  // once, and the default handle must be null afterwards.
  scope_.gl.Reset();
  ASSERT_TRUE(Shutdown());
  EXPECT_EQ(scope_.gl.Count(Call::Text("DeleteProgram", 1)), 1u);
  EXPECT_TRUE(GetDefaultEffect(false, false).IsNull());
  (void)sprite;
}

// A frame cannot be drawn without the four default effects or the white
// texture: the first of them that did not load is named with why.
TEST(DefaultResourceCheck, NamesTheFirstUnusableOneWithWhy) {
  namespace fs = std::filesystem;
  char previous[PATH_MAX];
  ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
  // Each row damages at most one file in a fresh copy of the assets. An empty `file` means that
  // nothing unusable is expected. `why` is only a prefix, so an empty one accepts any text.
  const struct {
    const char* damaged;  // null: nothing
    bool garbage;         // else removed
    const char* file;
    const char* why;
  } cases[] = {
      {nullptr, false, "", ""},
      {"shaders/sprite2d.fx.gl", false, "shaders/sprite2d.fx.gl", "the file is missing"},
      {"shaders/rendertarget.fx.gl", true, "shaders/rendertarget.fx.gl", "not an effect file: "},
      {"textures/white4x4.png", false, "textures/white4x4.png", "the file is missing"},
      {"textures/white4x4.png", true, "textures/white4x4.png", "the picture cannot be read"},
      {"textures/black4x4.png", false, "", ""},  // black is drawn without it too
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.damaged != nullptr ? c.damaged : "nothing");
    // mkdtemp overwrites the X characters in place, so the template has to be a writable array,
    // made anew for each row.
    char pattern[] = "/tmp/zem_render_assets_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    // The damage is done to a copy, so the shared asset folder stays whole for the other tests.
    fs::copy(ZEM_ASSET_DIR, folder, fs::copy_options::recursive);
    if (c.damaged != nullptr) {
      fs::remove(folder + "/" + c.damaged);
      if (c.garbage) std::ofstream(folder + "/" + c.damaged) << "not what it should be";
    }
    ASSERT_EQ(chdir(folder.c_str()), 0);
    {
      // The inner block destroys the manager and the recorder before the folder they worked in is
      // left and deleted.
      RecordingGlScope scope;
      qon::ResourceManager manager(nullptr);
      qon::FileSystem::Instance().Initialize(qon::MemoryManager::Instance().GetGlobalHeap(), true);
      ASSERT_TRUE(Init(&manager));
      // Loading returns true even with a damaged file; the damage shows only through
      // FindUnusableDefaultResource.
      ASSERT_TRUE(LoadDefaultResources());
      std::string file, why;
      EXPECT_EQ(FindUnusableDefaultResource(&file, &why), c.file[0] != 0);
      EXPECT_EQ(file, c.file);
      // rfind at position 0 is a starts-with test, so the detail after "not an effect file: " is
      // not pinned.
      EXPECT_EQ(why.rfind(c.why, 0), 0u) << why;
      ReleaseRenderResources();
      manager.Update();
      manager.Shutdown();
      qon::FileSystem::Instance().Shutdown();
    }
    ASSERT_EQ(chdir(previous), 0);
    fs::remove_all(folder);
  }
}

TEST_F(RenderResourcesTest, MissingPictureStillMakesALoadedEmptySurface) {
  qon::ResourceHandle missing = GetSurface("textures/missing.png");
  // EnsureLoaded succeeds although the picture is missing; texture name 0 is what shows that the
  // surface has no texture.
  ASSERT_TRUE(manager_.EnsureLoaded(missing));
  EXPECT_EQ(static_cast<RNativeSurface*>(missing.Get())->GetTextureRecord()->glName, 0u);
}

// A picture that could not be opened for want of file descriptors is no
// fault of the data: it is named on stderr with that cause, and no fault is
// kept for the program to end on; the surface is loaded, untextured.
TEST_F(RenderResourcesTest, APictureNotOpenedForWantOfDescriptorsIsNoDataFault) {
  platform::ForgetDescriptorRefusalsForTesting();
  qon::ResourceHandle white = GetSurface("textures/white4x4.png");
  testing::internal::CaptureStderr();
  // The simulated failure covers just this one load and is lifted before anything else opens a
  // file.
  platform::SetFileOpenFaultForTesting(EMFILE);
  const bool loaded = manager_.EnsureLoaded(white);
  platform::SetFileOpenFaultForTesting(0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "zembrolia: textures/white4x4.png: the file could not be opened: too many files are open; the game goes "
            "on without it\n");
  // Checked only after the capture has ended: a failed ASSERT returns from the test and would
  // otherwise leave stderr captured.
  ASSERT_TRUE(loaded);
  EXPECT_EQ(static_cast<RNativeSurface*>(white.Get())->GetTextureRecord()->glName, 0u);
  std::string file, why;
  EXPECT_FALSE(manager_.TakeLoadFault(&file, &why)) << file << ": " << why;
  platform::ForgetDescriptorRefusalsForTesting();
}

TEST_F(RenderResourcesTest, CodeOnlyTypesRefuseLoadRequests) {
  // Asking by class name makes an entry even for a type that cannot be loaded. The load is what
  // gets refused, and the handle stays not ready.
  qon::ResourceHandle target = manager_.GetByClass(RNativeRenderTargetType().GetName(), qon::String("x"));
  ASSERT_FALSE(target.IsNull());
  EXPECT_FALSE(manager_.EnsureLoaded(target));
  EXPECT_FALSE(target.IsReady());
}

TEST_F(RenderResourcesTest, CreatedSurfacesAndTargetsAreDynamicResources) {
  // One 8x8 level at 4 bytes a pixel is 256 bytes, exactly the bound passed on.
  std::vector<uint8_t> pixels(8 * 8 * 4);
  qon::ResourceHandle surface = CreateSurfaceResource(8, 8, 1, kFormatRgba8, pixels.data(), pixels.size());
  ASSERT_TRUE(surface.IsReady());
  EXPECT_STREQ(surface.GetEntry()->key.type, "surface");
  EXPECT_EQ(std::strncmp(surface.GetEntry()->key.name.CStr(), "dynamic:", 8), 0);

  auto* created = new RNativeRenderTarget({16, 16, kFormatRgba8, 0});
  qon::ResourceHandle target = AddRenderTarget(created);
  ASSERT_TRUE(target.IsReady());
  ASSERT_TRUE(created->GetSurfaceHandle().IsReady()) << "the halves are surface resources";
  EXPECT_STREQ(created->GetSurfaceHandle().GetEntry()->key.type, "surface");
  EXPECT_EQ(static_cast<RNativeSurface*>(created->GetSurfaceHandle().Get()), created->GetSurface());
  // Binding the same target twice must set the viewport once. An empty handle then returns to the
  // back buffer, 1280x720 here.
  scope_.gl.Reset();
  SetRenderTarget(target);
  SetRenderTarget(target);
  EXPECT_EQ(scope_.gl.Count(Call::Text("Viewport", 0, 0, 16, 16)), 1u);
  SetRenderTarget(qon::ResourceHandle());
  EXPECT_EQ(scope_.gl.Count(Call::Text("Viewport", 0, 0, 1280, 720)), 1u);
}

TEST_F(RenderResourcesTest, UnloadedStreamHandleUnbindsTheBufferOnly) {
  static const VertexElement kElements[] = {{1, 0, 0}, kVertexElementEnd};
  auto* declaration = new RNativeVertexDeclaration();
  declaration->SetDescription(VertexDeclarationDesc(kElements));
  qon::ResourceHandle declarationHandle = AddVertexDeclaration(declaration);
  SetVertexDeclaration(declarationHandle);
  // The declaration is bound first and its calls are cleared, so the list holds the stream's call
  // alone: buffer 0 is bound and no vertex attribute is touched.
  scope_.gl.Reset();
  SetVertexStream(manager_.GetByClass(RNativeVertexStreamType().GetName(), qon::String("never-added")));
  EXPECT_EQ(scope_.gl.calls, (std::vector<std::string>{Call::Text("BindBuffer", GL_ARRAY_BUFFER, 0)}));
  SetVertexDeclaration(qon::ResourceHandle());
}

}  // namespace
}  // namespace Renderer
