/*
 * Loads and draws an animated scene of pictures, text and two particle emitters. Load must succeed
 * before Update or Draw, which use the font, bundle, sprite buffer and emitters without testing
 * them. Update advances time_, the clock behind the swaying and bobbing, then places and steps the
 * emitters. Draw queues pictures and text into one sprite buffer, flushes it and draws the
 * particles last.
 */
#include "demo/twodee/twodee_demo_scene.h"

#include <cmath>
#include <fstream>
#include <iterator>

#include "demo/twodee/twodee_demo_layout.h"
#include "render/render_resources.h"
#include "runtime/resource_manager.h"
#include "twodee/bundle.h"
#include "twodee/image.h"
#include "twodee/particles/particle_system_free_motion.h"
#include "twodee/particles/particle_system_linear_motion.h"
#include "twodee/sprite_buffer.h"
#include "twodee/text/sprite_font.h"
#include "twodee/text/text_layout.h"
#include "twodee/twodee_resources.h"
#include "twodee/virtual_resolution.h"

namespace TwoDeeDemo {

namespace {

constexpr float kPi = 3.14159265f;

// Virtual units to pixels for sizes (positions go through VirtualToScreen).
float Pixels(float units) { return units * static_cast<float>(TwoDee::GetScreenHeight()) / TwoDee::kVirtualHeight; }

qon::Vector2 At(float x, float y) { return TwoDee::VirtualToScreen({x, y}); }

}  // namespace

Scene::Scene() = default;

Scene::~Scene() {
  // The cache was given a pointer into badgeFile_, so it must let go before the members are
  // destroyed. Load registers the badge only after finding these bytes non-empty, so an empty
  // vector means there is nothing to release.
  if (!badgeFile_.empty()) Renderer::TextureCache::Get().ReleaseOwner(this);
}

// Stops at the first failure and returns false with the reason in error. The failing returns use
// the comma operator: the message is assigned first, then false becomes the result.
bool Scene::Load(std::string& error) {
  qon::ResourceManager* manager = TwoDee::GetResourceManager();
  font_ = TwoDee::GetFont("fonts/demo.font");
  bundle_ = TwoDee::GetBundle("ui/demo.bundle");
  dot_ = Renderer::GetSurface("textures/demo/dot.png");
  // Loading is requested up front so that the ready checks below can judge the outcome.
  for (qon::ResourceHandle* handle : {&font_, &bundle_, &dot_}) manager->EnsureLoaded(*handle);
  if (!TwoDee::GetReadyFont(font_)) return error = "fonts/demo.font did not load", false;
  const TwoDee::Bundle* bundle = TwoDee::GetReadyBundle(bundle_);
  // DrawPictures uses page 0 and images 0 and 1 without checking the counts, so they are checked
  // here.
  if (!bundle || bundle->GetPageCount() < 1 || bundle->GetImageCount() < 2)
    return error = "ui/demo.bundle did not load", false;

  // The badge is a DXT picture in memory: the cache's workers decode it.
  std::ifstream badge("textures/demo/badge.dxt", std::ios::binary);
  badgeFile_.assign(std::istreambuf_iterator<char>(badge), std::istreambuf_iterator<char>());
  if (badgeFile_.empty()) return error = "textures/demo/badge.dxt is missing", false;
  // The descriptor points into the vector's storage rather than holding the bytes, so badgeFile_
  // must not be resized or reassigned while the cache may still decode from it.
  badgeDescriptor_ = {static_cast<uint32_t>(badgeFile_.size()), badgeFile_.data()};
  badge_ = Renderer::TextureCache::Get().GetTexture(this, &badgeDescriptor_);

  sprites_ = std::make_unique<TwoDee::SpriteBuffer>(2048, 0, false, true);

  // A fountain of straight streaks, thrown upwards.
  fountain_ = std::make_unique<TwoDee::Particles::ParticleSystemLinearMotion>(1.2f, 30.0f, 0.01f, 4);
  fountain_->SetTexture(dot_);
  fountain_->angleRange = 0.7f;
  // Speeds and sizes become pixels once, at the screen height during Load, whereas Update converts
  // the emitters' positions on every call.
  fountain_->speed = Pixels(200);
  fountain_->minSpeedFraction = 0.6f;
  // The offset is minus half the size, which centres the box on the emitter: 12 units wide, from
  // -6 to 6.
  fountain_->boxOffset = {-Pixels(6), -Pixels(2)};
  fountain_->boxSize = {Pixels(12), Pixels(4)};
  fountain_->SetMinimumLifetime(0.9f);
  fountain_->colourStart = {0.5f, 0.8f, 1.0f, 1.0f};
  fountain_->colourMid = {0.3f, 0.5f, 1.0f, 0.8f};
  // The end colour has zero alpha, so a streak fades away instead of vanishing abruptly.
  fountain_->colourEnd = {0.2f, 0.2f, 0.9f, 0.0f};
  fountain_->sizeStart = {Pixels(14), Pixels(14)};
  fountain_->sizeMid = {Pixels(10), Pixels(10)};
  fountain_->sizeEnd = {Pixels(4), Pixels(4)};
  fountain_->warmUpSteps = 60;

  // Smoke that drifts up and wanders through the flow field.
  smoke_ = std::make_unique<TwoDee::Particles::ParticleSystemFreeMotion>(3.0f, 20.0f, 0.02f, 3);
  smoke_->SetTexture(dot_);
  smoke_->speed = Pixels(45);
  smoke_->minSpeedFraction = 0.3f;
  smoke_->boxOffset = {-Pixels(20), -Pixels(6)};
  smoke_->boxSize = {Pixels(40), Pixels(12)};
  // Pixel y grows downwards, so a negative value accelerates the smoke upwards.
  smoke_->acceleration = {0, -Pixels(25)};
  smoke_->drag = -0.5f;
  smoke_->fieldStrength = Pixels(60);
  smoke_->cellSize = Pixels(500);
  smoke_->SetMinimumLifetime(2.0f);
  smoke_->colourStart = {1.0f, 0.6f, 0.2f, 0.9f};
  smoke_->colourMid = {0.8f, 0.3f, 0.5f, 0.5f};
  smoke_->colourEnd = {0.3f, 0.2f, 0.6f, 0.0f};
  // The puffs grow from 18 to 70 units while their alpha falls from 0.9 to 0, which makes the
  // smoke thin out as it spreads.
  smoke_->sizeStart = {Pixels(18), Pixels(18)};
  smoke_->sizeMid = {Pixels(40), Pixels(40)};
  smoke_->sizeEnd = {Pixels(70), Pixels(70)};
  smoke_->rotation = {0, 2, 1, 0.1f};
  smoke_->warmUpSteps = 60;
  return true;
}

void Scene::Update(float seconds) {
  time_ += seconds;
  // Particles leave along +x around their emitter: the fountain's world
  // matrix turns that upwards (a quarter turn back in y-down pixels), then
  // moves it to its place, swaying a little.
  const qon::Vector2 fountain = At(kFountainX, kFountainY);
  // The sway reaches 0.15 radians, about 8.6 degrees, to either side and repeats about every 3.7
  // seconds (2 pi / 1.7).
  fountain_->world = qon::Matrix4::RotationZ(-kPi / 2 + 0.15f * std::sin(time_ * 1.7f))
                         .Multiply(qon::Matrix4::Translation(fountain.x, fountain.y, 0));
  smoke_->emitterPosition = At(kSmokeX, kSmokeY);
  // Both emitters are placed before they advance, so this step works with the current position and
  // not the previous frame's.
  fountain_->Advance(seconds);
  smoke_->Advance(seconds);
}

void Scene::DrawPictures() {
  const TwoDee::Bundle& bundle = *TwoDee::GetReadyBundle(bundle_);
  const qon::Colour white(1, 1, 1, 1);
  const qon::Vector2 page = At(kPageLeft, kPageTop);
  TwoDee::Image* banner = TwoDee::GetReadyImage(bundle.GetPage(0));
  // An image that is not ready is null and is simply left out of this frame.
  if (banner) {
    // The page is drawn as 48 by 16 texels: at a scale of 6 on a 720-line screen it covers 288 by
    // 96 pixels.
    banner->DrawInRect(sprites_.get(), page.x, page.y, page.x + Pixels(48 * kPageScale),
                       page.y + Pixels(16 * kPageScale), 0, white);
  }
  TwoDee::Image* gem = TwoDee::GetReadyImage(bundle.GetImage(0));
  TwoDee::Image* leaves = TwoDee::GetReadyImage(bundle.GetImage(1));
  const float scale = Pixels(5);
  if (gem) {
    // A gem that bobs, its mirror image (the highlight moves to the right) and one that spins about its centre.
    gem->Draw(sprites_.get(), At(kPageLeft, kImagesTop + 12 * std::sin(time_ * 2)), {scale, scale}, 0, white);
    gem->DrawMirrored(sprites_.get(), At(kPageLeft + 150, kImagesTop), {scale, scale}, 0, {0, 0}, 0, white);
    const qon::Vector2 spinner = At(kPageLeft + 330, kImagesTop);
    // The pivot lies 8 texels in from the corner, the middle of a 16-texel image. It is a screen
    // position, so it has to include the spinner's own corner.
    gem->DrawRotated(sprites_.get(), spinner, {scale, scale}, time_, {spinner.x + 8 * scale, spinner.y + 8 * scale},
                     0, white);
  }
  if (leaves) leaves->Draw(sprites_.get(), At(kPageLeft + 210, kImagesTop), {scale, scale}, 0, white);
  // The badge is decoded in the background, so early frames may go without it.
  if (badge_.IsReady()) {
    // Reports the badge as in use this frame, with the same owner and descriptor that GetTexture
    // was given; Draw ages the uploaded textures just before.
    Renderer::TextureCache::Get().Touch(this, &badgeDescriptor_);
    const qon::Vector2 at = At(kBadgeLeft, kBadgeTop + 6 * std::sin(time_ * 1.3f));
    sprites_->AddSprite(at.x, at.y, at.x + Pixels(kBadgeSize), at.y + Pixels(kBadgeSize), 0, 0, 0, 1, 1, 1, 1, 1, 1,
                        badge_);
  }
}

void Scene::DrawText() {
  const TwoDee::Text::SpriteFont& font = *TwoDee::GetReadyFont(font_);
  const float textScale = Pixels(kTextScale);

  const qon::Vector2 title = At(kTitleLeft, kTitleTop);
  // The 20 is the literal's character count and must change with the text.
  font.DrawRun(sprites_.get(), "ZEMBROLIA 2D TOOLKIT", 20, title, {Pixels(4), Pixels(4)}, 0,
               qon::Colour(0.6f, 0.9f, 1.0f, 1.0f), 0, nullptr, 0);

  TwoDee::Text::TextLayout layout;
  layout.position = At(kParagraphLeft, kParagraphTop);
  layout.wrapWidth = Pixels(kParagraphWidth);
  layout.hAlign = TwoDee::Text::kAlignCentre;
  layout.scale = {textScale, textScale};
  layout.lineSpacing = Pixels(4);
  layout.shadowOffset = {Pixels(3), Pixels(3)};
  layout.shadowColour = {0, 0, 0, 0.85f};
  // The demo's test expects this span to turn the whole second line gold and leave the first
  // white.
  layout.spans.PushBack({qon::Colour(kGold[0], kGold[1], kGold[2], kGold[3]), 1, 0});
  TwoDee::Text::DrawLayout(sprites_.get(), kParagraph, font, layout);

  // A caption that slides back and forth along the bottom.
  TwoDee::Text::TextLayout caption;
  // The offset 40 + 40 * sin runs from 0 to 80 units, so the caption never moves left of the
  // paragraph's edge.
  caption.position = At(kParagraphLeft + 40 + 40 * std::sin(time_ * 0.8f), 690);
  caption.wrapWidth = Pixels(1200);
  caption.scale = {Pixels(2), Pixels(2)};
  caption.colour = {0.85f, 0.85f, 0.85f, 1};
  TwoDee::Text::DrawLayout(sprites_.get(), "Text, pictures and particles all move. Escape leaves the demo.", font,
                           caption);
}

void Scene::Draw() {
  Renderer::TextureCache::Get().AgeUploaded();
  DrawPictures();
  DrawText();
  // Pixel art: drawn without filtering.
  sprites_->Flush(Renderer::GetDefaultEffect(false, true));
  // The emitters do not draw through sprites_, so the flush has to come first for particles to
  // appear over the pictures and text.
  fountain_->Draw();
  smoke_->Draw();
}

}  // namespace TwoDeeDemo
