// Every effect that samples a loaded picture, drawn on a real GL context
// (Xvfb with Mesa in the test run) with a known picture in that slot: black,
// white, grey 0x40 and red PNG files, which the image reader keeps as
// (Co, Cg, alpha, Y) texels. Each effect must show the picture's own colour
// (or what its formula makes of it), so a shader that reads the stored
// channels as RGB fails here.
//
// The effects not listed read only render targets, whose texels are plain
// RGBA: explosion (the composed room picture), rendertarget,
// rendertarget_point, pointlight_blur and pointlight_normalmap.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "render/pixel_format.h"
#include "render/render_resources.h"
#include "render/render_state.h"
#include "render/rnative_effect.h"
#include "render/rnative_surface.h"
#include "runtime/hash_name.h"
#include "runtime/matrix4.h"
#include "scene/point_light_effect.h"
#include "scene/scene2d_test_support.h"
#include "twodee/particles/particle_system_free_motion.h"
#include "twodee/particles/particle_system_linear_motion.h"
#include "twodee/sprite_buffer.h"
#include "twodee/twodee_test_world.h"

namespace {

constexpr int kSize = 64;
constexpr int kCentre = kSize / 2;
constexpr uint32_t kColourOnly = 7, kAlphaOnly = 8, kAllChannels = 15;  // colour mask bits: r, g, b, a
constexpr uint32_t kFactorSourceAlpha = 4, kFactorOneMinusSourceAlpha = 5;

struct Picture {
  const char* name;
  uint32_t rgba;
  int r, g, b;
};
const Picture kPictures[] = {{"black", 0x000000FF, 0, 0, 0},
                             {"white", 0xFFFFFFFF, 255, 255, 255},
                             {"grey", 0x404040FF, 64, 64, 64},
                             {"red", 0xFF0000FF, 255, 0, 0}};

using Rgba = std::vector<int>;  // -1: not checked; alpha is written only by the mask effect

// What the case draws and what it must show at the target's centre.
struct ShaderCase {
  const char* effect;
  const char* slot;  // the texture the picture goes into
  std::function<Rgba(const Picture&)> expected;
};

int Doubled(int channel) { return std::min(255, channel * 2); }

const ShaderCase kCases[] = {
    {"shaders/sprite2d.fx", "BaseTexture", [](const Picture& p) { return Rgba{p.r, p.g, p.b, -1}; }},
    {"shaders/sprite2d_point.fx", "BaseTexture", [](const Picture& p) { return Rgba{p.r, p.g, p.b, -1}; }},
    {"shaders/sprite2d_plant.fx", "BaseTexture", [](const Picture& p) { return Rgba{p.r, p.g, p.b, -1}; }},
    // A mask picture hides the limb where it is opaque: alpha 1 - opacity,
    // written alone as the room renderer draws masks.
    {"shaders/sprite2d_mask.fx", "BaseTexture", [](const Picture&) { return Rgba{-1, -1, -1, 0}; }},
    {"shaders/sprite2d_reflection.fx", "BaseTexture", [](const Picture& p) { return Rgba{p.r, p.g, p.b, -1}; }},
    // The mask's red is the reflection's opacity: a white limb over black.
    {"shaders/sprite2d_reflection.fx", "ReflectionMask", [](const Picture& p) { return Rgba{p.r, p.r, p.r, -1}; }},
    {"shaders/volume_lighting.fx", "BaseTexture", [](const Picture& p) { return Rgba{p.r, p.g, p.b, -1}; }},
    // The lighting texture doubles: 0x80 leaves the actor as it is.
    {"shaders/volume_lighting.fx", "VolumeTexture",
     [](const Picture& p) { return Rgba{Doubled(p.r), Doubled(p.g), Doubled(p.b), -1}; }},
    {"shaders/particles_linearmotion.fx", "BaseTexture", [](const Picture& p) { return Rgba{p.r, p.g, p.b, -1}; }},
    {"shaders/particles_freemotion.fx", "BaseTexture", [](const Picture& p) { return Rgba{p.r, p.g, p.b, -1}; }},
    // The lighting passes take only the limb's opacity: every picture is opaque.
    {"shaders/pointlight_shape.fx", "BaseTexture", [](const Picture&) { return Rgba{255, 255, 255, -1}; }},
    {"shaders/pointlight_1.fx", "BaseTexture", [](const Picture&) { return Rgba{255, 255, 255, -1}; }},
    {"shaders/pointlight_4.fx", "BaseTexture", [](const Picture&) { return Rgba{255, 255, 255, -1}; }},
    {"shaders/pointlight_8.fx", "BaseTexture", [](const Picture&) { return Rgba{255, 255, 255, -1}; }},
    {"shaders/pointlight_final.fx", "BaseTexture", [](const Picture& p) { return Rgba{p.r, p.g, p.b, -1}; }},
};

class LoadedPictureShadersPixelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ZEM_REQUIRE_GL();
    world_ = std::make_unique<TwoDee::Testing::TestWorld>(true);
    ASSERT_TRUE(world_->Ready());
    for (const Picture& p : kPictures) {
      ASSERT_TRUE(scene_test::WriteSolidPng(std::string("textures/picture_") + p.name + ".png", 16, 16, p.rgba));
    }
    ASSERT_TRUE(scene_test::WriteSolidPng("textures/half.png", 16, 16, 0x808080FF));
    target_ = std::make_unique<TwoDee::Testing::PixelTarget>(kSize, kSize);
    quads_ = std::make_unique<TwoDee::SpriteBuffer>(1, TwoDee::SpriteBuffer::kSortNone, false, true);
    // Plain RGBA texels, as the lighting passes' render targets hold them: a
    // flat normal (0, 0, 1) and an empty lightmap, at the drawn target's size
    // as the lighting targets are (the shaders place a fragment by it).
    flatNormals_ = PlainTexture(0x80, 0x80, 0xFF);
    darkLightmap_ = PlainTexture(0x00, 0x00, 0x00);
  }
  void TearDown() override {
    handles_.clear();
    flatNormals_ = darkLightmap_ = qon::ResourceHandle();
    quads_.reset();
    target_.reset();
    world_.reset();
  }

  qon::ResourceHandle Loaded(const std::string& name) {
    qon::ResourceHandle handle = Renderer::GetSurface(name.c_str());
    world_->Manager().EnsureLoaded(handle);
    handles_.push_back(handle);
    return handle;
  }
  static Renderer::TextureRecord* Record(const qon::ResourceHandle& handle) {
    const auto* surface = static_cast<const Renderer::RNativeSurface*>(handle.GetIfReady());
    return surface != nullptr ? surface->GetTextureRecord() : nullptr;
  }
  static qon::ResourceHandle PlainTexture(uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> pixels;
    for (int i = 0; i < kSize * kSize; ++i) pixels.insert(pixels.end(), {r, g, b, 0xFF});
    return Renderer::CreateSurfaceResource(kSize, kSize, 1, Renderer::kFormatRgba8, pixels.data(), pixels.size());
  }
  static void SetVector(Renderer::RNativeEffect* effect, const char* name, std::initializer_list<float> values) {
    const std::vector<float> v(values);
    effect->SetValue(qon::HashName(name), v.data());
  }

  // The case's neutral parameters, so that only the picture decides the colour.
  void SetNeutralParameters(Renderer::RNativeEffect* effect, const std::string& name, const qon::ResourceHandle& mask,
                            const qon::ResourceHandle& volume) {
    if (name == "shaders/sprite2d_plant.fx") {
      effect->SetFloat(qon::HashName("Time"), 0.0f);
      SetVector(effect, "Strength", {0.0f, 0.0f});
      SetVector(effect, "UvPos", {0.0f, 0.0f});
      SetVector(effect, "UvSize", {1.0f, 1.0f});
    } else if (name == "shaders/sprite2d_reflection.fx") {
      // The quad lies over the top half; turned over the middle it covers the bottom half.
      effect->SetFloat(qon::HashName("ReflectionPlane"), static_cast<float>(kCentre));
      SetVector(effect, "FadeInParameters", {0.0f, 0.0f});
      SetVector(effect, "FadeOutParameters", {0.0f, 0.0f});
      effect->SetTexture(qon::HashName("ReflectionMask"), Record(mask));
      SetVector(effect, "MaskPlacement", {0.0f, 0.0f, 0.5f, 0.5f});  // the mask's middle everywhere
    } else if (name == "shaders/volume_lighting.fx") {
      effect->SetTexture(qon::HashName("VolumeTexture"), Record(volume));
      SetVector(effect, "VolumePlacement", {0.0f, 0.0f, 0.5f, 0.5f});  // the texture's middle everywhere
      SetVector(effect, "VolumeDepths1", {0.0f, 0.0f, 0.0f, 0.0f});
      SetVector(effect, "VolumeDepths2", {0.0f, 0.0f, 0.0f, 0.0f});
      effect->SetFloat(qon::HashName("VolumeDepthCount"), 0.0f);
      effect->SetFloat(qon::HashName("VolumeBands"), 1.0f);
    } else if (name.rfind("shaders/pointlight_", 0) == 0) {
      SetVector(effect, "Resolution", {static_cast<float>(kSize), static_cast<float>(kSize)});
      SetVector(effect, "ResolutionOffset", {0.0f, 0.0f});
      effect->SetFloat(qon::HashName("ScrollPosition"), 0.0f);
      effect->SetTexture(qon::HashName("NormalMap"), Record(flatNormals_));
      effect->SetTexture(qon::HashName("Lightmap"), Record(darkLightmap_));
      effect->SetFloat(qon::HashName("DiffuseLightIntensity"), 1.0f);
      // A white light right over the centre; the other slots black.
      PointLight light;
      light.enabled = 1;
      light.x = light.y = static_cast<float>(kCentre);
      light.z = 100.0f;
      light.nearRadius = 1000.0f;
      PointLight black = light;
      black.colourA = qon::Colour(0.0f, 0.0f, 0.0f, 1.0f);
      for (uint32_t slot = 0; slot < PointLightEffect::kLightCount; ++slot) {
        PointLightEffect::SetLightParameters(effect, slot, slot == 0 ? &light : &black);
      }
    }
  }

  // Draws the case with `picture` in its slot (the others hold neutral
  // pictures) and reads the pixel the picture lands on.
  Rgba Draw(const ShaderCase& c, const qon::ResourceHandle& picture) {
    const std::string name = c.effect;
    const std::string slot = c.slot;
    const qon::ResourceHandle white = Loaded("textures/white.png");
    const qon::ResourceHandle base = slot == "BaseTexture" ? picture : white;
    const qon::ResourceHandle mask = slot == "ReflectionMask" ? picture : white;
    const qon::ResourceHandle volume = slot == "VolumeTexture" ? picture : Loaded("textures/half.png");
    Renderer::SetRenderState(Renderer::kStateColourMask, kAllChannels);
    Renderer::ApplyRenderState(false);
    Renderer::SetClearColor(0, 0, 0, 1);
    Renderer::Clear();
    // Alpha blending (the sprite batch's own factors), or the mask's alpha alone.
    const bool maskOnly = name == "shaders/sprite2d_mask.fx";
    Renderer::SetRenderState(Renderer::kStateColourMask, maskOnly ? kAlphaOnly : kColourOnly);
    Renderer::SetRenderState(Renderer::kStateBlend, maskOnly ? 0 : 1);
    Renderer::SetRenderState(Renderer::kStateSourceFactor, kFactorSourceAlpha);
    Renderer::SetRenderState(Renderer::kStateDestinationFactor, kFactorOneMinusSourceAlpha);
    Renderer::SetMatrix(Renderer::kMatrixWorld, Renderer::IdentityMatrix());
    Renderer::SetMatrix(Renderer::kMatrixProjection,
                        Renderer::ToMatrix16(qon::Matrix4::Orthographic(static_cast<float>(kSize), kSize)));
    if (name.rfind("shaders/particles_", 0) == 0) {
      DrawParticles(name, base);
    } else {
      const qon::ResourceHandle effect = Renderer::GetEffect(name.c_str());
      world_->Manager().EnsureLoaded(effect);
      auto* native = static_cast<Renderer::RNativeEffect*>(effect.GetIfReady());
      EXPECT_NE(native, nullptr) << name;
      if (native == nullptr) return {};
      SetNeutralParameters(native, name, mask, volume);
      const float bottom = name == "shaders/sprite2d_reflection.fx" ? static_cast<float>(kCentre) : kSize;
      quads_->AddSprite(0.0f, 0.0f, static_cast<float>(kSize), bottom, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f,
                        1.0f, base);
      quads_->Flush(effect);
    }
    const int y = name == "shaders/sprite2d_reflection.fx" ? kCentre + kCentre / 2 : kCentre;
    return target_->Pixel(kCentre, y);
  }

  // A few large particles standing on the centre, drawn without blending.
  void DrawParticles(const std::string& name, const qon::ResourceHandle& picture) {
    auto setUp = [&](TwoDee::Particles::ParticleSystemBase& system) {
      system.SetTexture(picture);
      system.SetBlendMode(TwoDee::Particles::kBlendOff);
      system.emitterPosition = {static_cast<float>(kCentre), static_cast<float>(kCentre)};
      system.boxOffset = {0.0f, 0.0f};
      system.boxSize = {0.0f, 0.0f};
      system.sizeStart = system.sizeMid = system.sizeEnd = {32.0f, 32.0f};
      system.colourStart = system.colourMid = system.colourEnd = {1.0f, 1.0f, 1.0f, 1.0f};
      system.Advance(0.1f);
      EXPECT_TRUE(system.started) << name;
      system.Draw();
    };
    if (name == "shaders/particles_linearmotion.fx") {
      TwoDee::Particles::ParticleSystemLinearMotion system(10.0f, 1.0f, 0.0f, 4);
      system.speed = 0.0f;
      setUp(system);
    } else {
      TwoDee::Particles::ParticleSystemFreeMotion system(10.0f, 1.0f, 0.0f, 4);
      system.speed = 0.0f;
      setUp(system);
    }
  }

  std::unique_ptr<TwoDee::Testing::TestWorld> world_;
  std::unique_ptr<TwoDee::Testing::PixelTarget> target_;
  std::unique_ptr<TwoDee::SpriteBuffer> quads_;
  qon::ResourceHandle flatNormals_, darkLightmap_;
  std::vector<qon::ResourceHandle> handles_;
};

TEST_F(LoadedPictureShadersPixelTest, EveryEffectShowsTheColoursOfTheLoadedPictureItSamples) {
  for (const ShaderCase& c : kCases) {
    for (const Picture& p : kPictures) {
      const Rgba pixel = Draw(c, Loaded(std::string("textures/picture_") + p.name + ".png"));
      const Rgba want = c.expected(p);
      ASSERT_EQ(pixel.size(), 4u) << c.effect;
      for (int channel = 0; channel < 4; ++channel) {
        if (want[channel] < 0) continue;
        EXPECT_NEAR(pixel[channel], want[channel], 4)
            << c.effect << " with a " << p.name << " " << c.slot << ", channel " << "rgba"[channel];
      }
    }
  }
}

}  // namespace
