#pragma once
// Test support for the 2D toolkit (tests only, header-only): a scratch data
// folder that sees the build's default textures and shaders, with the
// renderer and the 2D toolkit registered on a resource manager of its own,
// either on the recording GL layer or on a real context (pixel tests, which
// draw into a texture of their own and read it back).

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "render/gl_test_context.h"
#include "render/pixel_format.h"
#include "render/recording_gl_scope.h"
#include "render/render_device.h"
#include "render/render_resources.h"
#include "render/render_state.h"
#include "render/rnative_surface.h"
#include "render/texture_record.h"
#include "runtime/io/file_system.h"
#include "runtime/memory_manager.h"
#include "runtime/resource_manager.h"
#include "twodee/twodee_resources.h"

namespace TwoDee::Testing {

class TestWorld {
 public:
  // Recording GL unless realGl (the caller has checked ZEM_REQUIRE_GL()).
  explicit TestWorld(bool realGl = false) {
    char previous[PATH_MAX];
    if (getcwd(previous, sizeof(previous))) previous_ = previous;
    char pattern[] = "/tmp/zem-twodee-XXXXXX";
    folder_ = mkdtemp(pattern);
    // Links to the default files, in folders of the scratch folder's own, so
    // that files a test writes beside them stay in the scratch folder.
    for (const char* sub : {"textures", "shaders"}) {
      std::filesystem::create_directory(folder_ / sub);
      for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(ZEM_ASSET_DIR) / sub))
        if (entry.is_regular_file())
          std::filesystem::create_symlink(entry.path(), folder_ / sub / entry.path().filename());
    }
    entered_ = chdir(folder_.c_str()) == 0;
    qon::FileSystem::Instance().Initialize(qon::MemoryManager::Instance().GetGlobalHeap(), true);
    if (realGl) {
      Renderer::SetGlApi(nullptr);
      Renderer::ResetRenderState();
      Renderer::ResetDevice();
    } else {
      recording_ = std::make_unique<Renderer::RecordingGlScope>();
    }
    manager_ = std::make_unique<qon::ResourceManager>(nullptr);
    Renderer::Init(manager_.get());
    TwoDee::RegisterResourceTypes(manager_.get());
    Renderer::LoadDefaultResources();
  }
  ~TestWorld() {
    TwoDee::ReleaseResourceManager();
    Renderer::ReleaseRenderResources();
    manager_->Update();
    manager_->Shutdown();
    manager_.reset();
    Renderer::ResetRenderState();
    Renderer::ResetDevice();
    recording_.reset();
    qon::FileSystem::Instance().Shutdown();
    if (!previous_.empty() && chdir(previous_.c_str()) != 0) ADD_FAILURE() << "cannot go back to " << previous_;
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  TestWorld(const TestWorld&) = delete;
  TestWorld& operator=(const TestWorld&) = delete;

  bool Ready() const { return entered_ && Renderer::GetWhiteTexture().IsReady(); }
  qon::ResourceManager& Manager() { return *manager_; }
  Renderer::RecordingGlApi& Gl() { return recording_->gl; }  // recording worlds only

  void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) const {
    const std::filesystem::path path = folder_ / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  // A ready dynamic "surface" of one format, every byte `fill`.
  static qon::ResourceHandle Texture(uint32_t width, uint32_t height, uint32_t format = Renderer::kFormatRgba8,
                                     uint8_t fill = 0xFF) {
    const std::vector<uint8_t> pixels(size_t{width} * height * 4, fill);
    return Renderer::CreateSurfaceResource(width, height, 1, format, pixels.data(), pixels.size());
  }
  // A loaded "surface" with no picture (as a file that did not decode leaves it).
  static qon::ResourceHandle EmptySurface() { return Renderer::AddSurface(new Renderer::RNativeSurface()); }

 private:
  std::filesystem::path folder_;
  std::string previous_;
  bool entered_ = false;
  std::unique_ptr<Renderer::RecordingGlScope> recording_;
  std::unique_ptr<qon::ResourceManager> manager_;
};

// A size x size RGBA texture bound as the framebuffer, cleared to black; GL
// must be real. Pixel (x, y) counts y down from the top like sprites do.
class PixelTarget {
 public:
  explicit PixelTarget(uint32_t width, uint32_t height) : height_(height) {
    Renderer::SetWindowedViewport({width, height, 4, 0});
    target_ = std::make_unique<Renderer::RNativeSurface>(Renderer::SurfaceDesc{width, height, Renderer::kFormatRgba8, 0});
    framebuffer_ = Renderer::Gl().GenFramebuffer();
    Renderer::Gl().BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    Renderer::Gl().FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                        target_->GetTextureRecord()->glName, 0);
    Renderer::SetRenderState(Renderer::kStateDepthTest, 0);
    Renderer::SetClearColor(0, 0, 0, 1);
    Renderer::ApplyRenderState(true);
    Renderer::Clear();
  }
  ~PixelTarget() {
    Renderer::BindBackBuffer();
    Renderer::Gl().DeleteFramebuffer(framebuffer_);
    target_.reset();
  }
  PixelTarget(const PixelTarget&) = delete;
  PixelTarget& operator=(const PixelTarget&) = delete;

  std::vector<int> Pixel(int x, int y) const {
    uint8_t rgba[4] = {};
    Renderer::Gl().ReadPixels(x, static_cast<GLint>(height_) - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return {rgba[0], rgba[1], rgba[2], rgba[3]};
  }
  // Red channel of every pixel, rows top first (for shape checks).
  std::vector<std::string> RedRows(int x0, int y0, int x1, int y1, int threshold = 128) const {
    std::vector<std::string> rows;
    for (int y = y0; y < y1; ++y) {
      std::string row;
      for (int x = x0; x < x1; ++x) row += Pixel(x, y)[0] >= threshold ? '#' : '.';
      rows.push_back(row);
    }
    return rows;
  }

 private:
  uint32_t height_;
  std::unique_ptr<Renderer::RNativeSurface> target_;
  GLuint framebuffer_ = 0;
};

}  // namespace TwoDee::Testing
