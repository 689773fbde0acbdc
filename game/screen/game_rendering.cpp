#include "game/screen/game_rendering.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "classic/host/classic_frame_snapshot.h"
#include "game/saves/game_options.h"
#include "game/screen/classic_picture_scene.h"
#include "game/screen/game_rendering_host.h"
#include "game/screen/game_task.h"
#include "game/services/game_scene.h"
#include "game/services/shell_services.h"
#include "game/tasks/task_list.h"
#include "game/tasks/ui_task_interfaces.h"
#include "game/view/loading_indicator.h"
#include "game/view/talk_text.h"
#include "game/view/transition_mask.h"
#include "render/pixel_format.h"
#include "render/render_device.h"
#include "render/render_resources.h"
#include "render/rnative_render_target.h"
#include "render/rnative_surface.h"
#include "scene/effect_object.h"
#include "twodee/anchored_position.h"
#include "twodee/image.h"
#include "twodee/sprite_buffer.h"
#include "twodee/text/sprite_font.h"
#include "twodee/twodee_resources.h"

namespace {

using Renderer::kMatrixProjection;
using Renderer::kMatrixWorld;

constexpr float kClassicU = 320.0f / GameRendering::kClassicTextureWidth;  // 0.625
constexpr float kClassicRowV = 1.0f / GameRendering::kClassicTextureHeight;  // 0.00390625 per row
constexpr float kClassicOnlyInset = 254.33331f;  // a 4:3 picture centred in the frame
constexpr float kVerbBarRoomHeight = 709.2f;     // the room in the top 144 of 200 rows
constexpr uint32_t kSceneTargetFormat = Renderer::kFormatRgba8b;
constexpr uint32_t kFrameTargetFormat = Renderer::kFormatRgba8;

// Blend factor codes of the state block.
constexpr uint32_t kFactorZero = 0;
constexpr uint32_t kFactorOne = 1;
constexpr uint32_t kFactorSourceAlpha = 4;

constexpr const char* kSkipPromptKey = "MENU_HOLD_TO_SKIP";
constexpr const char* kSkipPromptIcon = "button_b";
constexpr const char* kIconSheet = "Icons";
constexpr float kPromptRaise = 200.0f;  // virtual lines above the bottom of the screen

Renderer::Matrix16 MakeMatrix(float m0, float m5, float m12, float m13) {
  Renderer::Matrix16 m{};
  m[0] = m0;
  m[5] = m5;
  m[10] = 1.0f;
  m[12] = m12;
  m[13] = m13;
  m[15] = 1.0f;
  return m;
}

qon::ResourceHandle TargetSurface(const qon::ResourceHandle& target) {
  auto* native = static_cast<Renderer::RNativeRenderTarget*>(target.GetIfReady());
  return native ? native->GetSurfaceHandle() : qon::ResourceHandle();
}

qon::ResourceHandle AddTarget(uint32_t width, uint32_t height, uint32_t format) {
  auto* target = new Renderer::RNativeRenderTarget(Renderer::SurfaceDesc{width, height, format, 0});
  qon::ResourceHandle handle = Renderer::AddRenderTarget(target);
  if (handle.IsNull()) delete target;  // no manager would ever free it
  return handle;
}

}  // namespace

GameRendering::GameRendering() {
  sceneProjection_ = Renderer::IdentityMatrix();
  frameProjection_ = Renderer::IdentityMatrix();
}

GameRendering::~GameRendering() = default;

// --- Targets and buffers ---

bool GameRendering::Init(GameRenderingHost* host, qon::ResourceManager* manager) {
  host_ = host;
  manager_ = manager;
  if (!Renderer::Init(manager)) return false;
  TwoDee::RegisterResourceTypes(manager);
  Renderer::SetClearColor(0, 0, 0, 1);
  Renderer::SetClearDepth(false);
  Renderer::SetRenderState(Renderer::kStateDepthTest, 0);
  Renderer::SetRenderState(Renderer::kStateDepthWrite, 0);
  CreateSceneTarget();
  CreateFrameTarget();
  if (!CreateClassicSurface()) return false;
  CreateSpriteBuffers();
  return true;
}

void GameRendering::CreateSceneTarget() {
  sceneProjection_ = MakeMatrix(2.0f / kFrameWidth, -2.0f / kFrameHeight, -1.0f, 1.0f);
  frameProjection_ = MakeMatrix(0.00625f, -0.01f, -1.0f, 1.0f);  // 320 x 200 until the first layout
  sceneWidth_ = static_cast<uint32_t>(kFrameWidth);
  sceneHeight_ = static_cast<uint32_t>(kFrameHeight);
  sceneTarget_ = AddTarget(sceneWidth_, sceneHeight_, kSceneTargetFormat);
}

void GameRendering::FitSceneTarget(const RowTerms& rows) {
  // The room's rectangle on screen in the remastered layout (rows A): the
  // frame's rectangle, or its top 709.2 of 985 units with the classic verb
  // bar under the room. Larger, the target would only be scaled down again;
  // the layout's change during a switch of looks does not remake it.
  const float W = static_cast<float>(Renderer::GetViewportWidth());
  const float H = static_cast<float>(Renderer::GetViewportHeight());
  if (W <= 0.0f || H <= 0.0f) return;
  const ViewLayout shown = ComputeViewLayoutFor(W, H, host_->GetDisplayScale(), rows.rowsA, rows.rowsA, 0.0f);
  const bool verbBarUnderRoom = host_->IsClassicGameRunning() && rows.rowsA == 200.0f && !rows.showsClassicOnly;
  const float roomHeight = verbBarUnderRoom ? shown.frameHeight * kVerbBarRoomHeight / kFrameHeight : shown.frameHeight;
  const auto pixels = [](float size, float most) {
    return static_cast<uint32_t>(std::clamp(std::ceil(size), 1.0f, most));
  };
  const uint32_t width = pixels(shown.frameWidth, 4096.0f), height = pixels(roomHeight, 4096.0f);
  if (width == sceneWidth_ && height == sceneHeight_ && !sceneTarget_.IsNull()) return;
  sceneTarget_.Reset();  // the manager frees the old target in its next collection
  sceneWidth_ = width;
  sceneHeight_ = height;
  sceneTarget_ = AddTarget(width, height, kSceneTargetFormat);
}

void GameRendering::GetSceneTargetSize(uint32_t* width, uint32_t* height) const {
  *width = sceneWidth_;
  *height = sceneHeight_;
}

void GameRendering::CreateFrameTarget() {
  frameTarget_.Reset();  // the manager frees the old target in its next collection
  frameTarget_ = AddTarget(Renderer::GetViewportWidth(), Renderer::GetViewportHeight(), kFrameTargetFormat);
}

bool GameRendering::CreateClassicSurface() {
  classicPixels_.assign(kClassicTextureWidth * kClassicTextureHeight, 0);
  auto* surface = new Renderer::RNativeDynamicSurface(kClassicTextureWidth, kClassicTextureHeight,
                                                      Renderer::kFormatRgb565);
  classicSurface_ = Renderer::AddSurface(surface, "classic-render");
  if (classicSurface_.IsNull()) {
    delete surface;
    return false;
  }
  // Black until the Game uploads the first classic picture.
  const std::vector<uint16_t> black(320 * 200, 0);
  UploadClassicPicture(black.data());
  return classicSurface_.IsReady();
}

void GameRendering::CreateSpriteBuffers() {
  using TwoDee::SpriteBuffer;
  frameBuffer_ = std::make_unique<SpriteBuffer>(4, SpriteBuffer::kSortNone, false, true);
  textBuffer_ = std::make_unique<SpriteBuffer>(1024, SpriteBuffer::kSortNone, false, true);
  transitionBuffer_ = std::make_unique<SpriteBuffer>(16, SpriteBuffer::kSortNone, false, true);
  overlayBuffer_ = std::make_unique<SpriteBuffer>(2048, SpriteBuffer::kSortNone, true, true);
}

void GameRendering::Shutdown() {
  frameBuffer_.reset();
  textBuffer_.reset();
  transitionBuffer_.reset();
  overlayBuffer_.reset();
  scene_.reset();
  handOver_.reset();
  classicSurface_.Reset();
  iconSheet_.Reset();
  sceneTarget_.Reset();
  frameTarget_.Reset();
  composed_ = false;
}

bool GameRendering::UploadClassicPicture(const uint16_t* pixels) {
  auto* surface = static_cast<Renderer::RNativeSurface*>(classicSurface_.GetIfReady());
  if (!surface || classicPixels_.empty()) return false;
  // The picture goes into the top-left corner of a whole-texture buffer kept for
  // the purpose (the rest stays zero): a full-size update needs no buffer of its own.
  for (uint32_t y = 0; y < 200; ++y) {
    std::copy(pixels + y * 320, pixels + (y + 1) * 320, classicPixels_.begin() + y * kClassicTextureWidth);
  }
  return static_cast<Renderer::RNativeDynamicSurface*>(surface)->UpdatePixels(
      classicPixels_.data(), kClassicTextureWidth, kClassicTextureHeight);
}

// --- Scene and loading indicator ---

void GameRendering::CreateScene(const qon::ResourceHandle& room, void* cache) {
  scene_.reset();
  if (sceneFactory_) {
    scene_.reset(sceneFactory_->CreateScene(room, cache, this));
  } else {
    scene_ = std::make_unique<ClassicPictureScene>(this);
  }
  if (scene_ && handOver_) scene_->AdoptFrame(std::move(handOver_));
  handOver_.reset();
}

void GameRendering::CaptureSceneFrame() {
  handOver_ = scene_ ? scene_->CaptureFrame() : nullptr;
}

void GameRendering::SetScene(std::unique_ptr<GameScene> scene) { scene_ = std::move(scene); }
void GameRendering::DestroyScene() { scene_.reset(); }

void GameRendering::UpdateSceneActors() {
  if (scene_) scene_->Update();
}

void GameRendering::AdvanceSceneActors(uint32_t elapsedMs, uint32_t frameLengthMs) {
  if (scene_) scene_->AdvanceActors(elapsedMs, frameLengthMs);
}

void GameRendering::CreateLoadingIndicator() { loadingIndicator_ = std::make_unique<LoadingIndicator>(); }
void GameRendering::DestroyLoadingIndicator() { loadingIndicator_.reset(); }

void GameRendering::ClearHooks() {
  actorEffect_ = nullptr;
  screenEffect_ = nullptr;
}

// --- Layout ---

GameRendering::RowTerms GameRendering::ComputeRowTerms() const {
  const GameOptions& options = host_->GetOptions();
  const int32_t kind = host_->GetRoomDisplayKind();
  RowTerms rows;
  rows.classicOnly = kind == 2;
  rows.showsClassicOnly = rows.classicOnly && !host_->IsClassicShown();
  rows.rowsA = (options.GetInterfaceFlagA() && !rows.classicOnly) ? 200.0f : 144.0f;
  rows.rowsB = (host_->IsZindleGameActive() || options.GetInterfaceFlagB() || rows.classicOnly) ? 200.0f : 144.0f;
  return rows;
}

ViewLayout GameRendering::ComputeViewLayout() {
  const RowTerms rows = ComputeRowTerms();
  const float W = static_cast<float>(Renderer::GetViewportWidth());
  const float H = static_cast<float>(Renderer::GetViewportHeight());
  const ViewLayout layout =
      ComputeViewLayoutFor(W, H, host_->GetDisplayScale(), rows.rowsA, rows.rowsB, host_->GetSecondHalfWeight());
  layout_ = layout;
  ApplyLayoutScissor();
  const float x0 = static_cast<float>(layout.scissorX);
  const float y0 = static_cast<float>(layout.scissorY);
  host_->SetPlayAreaScreenRect(x0, y0, layout.frameWidth, layout.frameHeight);
  if (rows.showsClassicOnly) {
    host_->SetPlayAreaClassicRect(-62.0f, 0.0f, 444.0f, 200.0f);
  } else {
    host_->SetPlayAreaClassicRect(0.0f, 0.0f, 320.0f, layout.rows);
  }
  host_->SetLayoutScale(layout.frameHeight / kLayoutScaleRows);
  GameTask* root = host_->GetTaskRoot();
  if (GameplayOverlay* overlay = root ? root->GetOverlay() : nullptr) {
    overlay->SetPlayArea(0, 0, W, H, x0, y0, x0 + layout.frameWidth, y0 + layout.frameHeight);
  }
  if (CommentaryTask* commentary = root ? root->GetCommentary() : nullptr) {
    commentary->SetLayout(0, 0, W, H, x0, y0, x0 + layout.frameWidth, y0 + layout.frameHeight);
  }
  frameProjection_ = layout.projection;
  return layout;
}

void GameRendering::ApplyLayoutScissor() const {
  Renderer::EnableScissor(layout_.scissorX, layout_.scissorY, layout_.scissorWidth, layout_.scissorHeight);
}

void GameRendering::FrameToClip(float x, float y, float out[4]) const {
  const Renderer::Matrix16& m = sceneProjection_;
  for (int j = 0; j < 4; ++j) out[j] = x * m[j] + y * m[4 + j] + m[12 + j];
}

DisplayRect GameRendering::GetDisplayRect() const {
  const float W = static_cast<float>(Renderer::GetViewportWidth());
  const float H = static_cast<float>(Renderer::GetViewportHeight());
  const float a = host_ ? host_->GetDisplayScale() : 1.0f;
  return DisplayRect{(W - W * a) * 0.5f, (H - H * a) * 0.5f, W * a, H * a};
}

DisplayRect GameRendering::GetViewRect() const {
  const bool verbBarUnderRoom =
      host_ != nullptr && host_->GetOptions().GetInterfaceFlagA() && host_->GetRoomDisplayKind() != 2;
  return ComputeViewRect(GetDisplayRect(), verbBarUnderRoom);
}

// --- Talk texts and prompts ---

bool GameRendering::GetTalkTextScene(TalkTextScene* scene) {
  if (!vrask::ClassicFrameSnapshot::IsCreated()) return false;
  vrask::ClassicFrameSnapshot& latest = vrask::ClassicFrameSnapshot::Latest();
  if (latest.TalkTextCount() <= 0 && latest.PositionedTextCount() <= 0) return false;
  if (host_->GetCurrentRoomNumber() == 255) return false;
  scene->view = GetViewRect();
  scene->classicOnlyRoom = host_->GetRoomDisplayKind() == 2;
  scene->classicWeight = host_->GetClassicPictureWeight();
  scene->blackScreen = latest.allBlack != 0;
  return true;
}

void GameRendering::DrawTalkTexts() {
  TalkTextScene scene;
  if (!textBuffer_ || !GetTalkTextScene(&scene)) return;
  vrask::ClassicFrameSnapshot& latest = vrask::ClassicFrameSnapshot::Latest();
  const auto draw = [&](const vrask::ClassicTalkText& entry) {
    DrawTalkText(entry, textBuffer_.get(), host_->GetTextFont(entry.charset), scene);
  };
  for (int i = 0; i < latest.TalkTextCount(); ++i) draw(latest.TalkText(i));
  for (int i = 0; i < latest.PositionedTextCount(); ++i) draw(latest.PositionedText(i));
}

int GameRendering::GetTalkTextBoxes(DisplayRect* boxes, int most) {
  TalkTextScene scene;
  if (host_ == nullptr || host_->IsClassicShown() || !GetTalkTextScene(&scene)) return 0;
  vrask::ClassicFrameSnapshot& latest = vrask::ClassicFrameSnapshot::Latest();
  int count = 0;
  const auto measure = [&](const vrask::ClassicTalkText& entry) {
    if (count < most && MeasureTalkText(entry, host_->GetTextFont(entry.charset), scene, &boxes[count])) ++count;
  };
  for (int i = 0; i < latest.TalkTextCount(); ++i) measure(latest.TalkText(i));
  for (int i = 0; i < latest.PositionedTextCount(); ++i) measure(latest.PositionedText(i));
  return count;
}

void GameRendering::DrawButtonPrompt(const char* text, const char* iconName, float alpha) {
  if (alpha == 0.0f || !textBuffer_) return;
  const TwoDee::Text::SpriteFont* font = host_->GetTextFont(0);
  if (font == nullptr) return;
  const PromptParts parts = SplitPrompt(text);

  const TwoDee::Image* icon = nullptr;
  if (PresentationSprites* sprites = host_->GetSprites()) {
    if (!iconSheet_.IsReady()) iconSheet_ = sprites->FindBundle(kIconSheet);
    if (iconSheet_.IsReady()) icon = TwoDee::GetReadyImage(sprites->FindImage(iconSheet_, iconName));
  }
  qon::Vector2 iconSize(0.0f, 0.0f);
  if (icon != nullptr) {
    TwoDee::AnchoredPosition size;
    size.dx = static_cast<float>(icon->GetWidth());
    size.dy = static_cast<float>(icon->GetHeight());
    size.anchor = TwoDee::kAnchorLeft | TwoDee::kAnchorTop;
    size.virtualUnits = true;
    iconSize = size.Resolve();
  }
  const float leftWidth = font->MeasureRun(parts.left, parts.leftLength).x;
  const float rightWidth = font->MeasureString(parts.right).x;
  const float total = leftWidth + iconSize.x + rightWidth;
  TwoDee::AnchoredPosition place;
  place.dy = -kPromptRaise;
  place.anchor = TwoDee::kAnchorCentre | TwoDee::kAnchorBottom;
  place.virtualUnits = true;
  const qon::Vector2 at = place.Resolve();
  const float x = at.x - total / 2.0f;
  const float y = at.y - iconSize.y;
  const qon::Colour colour(1.0f, 1.0f, 1.0f, alpha);
  font->DrawStringRange(textBuffer_.get(), parts.left, parts.leftLength, qon::Vector2(x, y), 0.0f, colour);
  if (icon != nullptr) {
    const float iconTop = y - (iconSize.y - font->GetLineHeight()) / 2.0f;
    icon->DrawInRect(textBuffer_.get(), x + leftWidth, iconTop, x + leftWidth + iconSize.x, iconTop + iconSize.y, 0.0f,
                     colour);
  }
  font->DrawString(textBuffer_.get(), parts.right, qon::Vector2(x + leftWidth + iconSize.x, y), 0.0f, colour);
}

// --- Running frame ---

void GameRendering::RenderFrame(float seconds) {
  ComputeViewLayout();
  const RowTerms rows = ComputeRowTerms();
  FitSceneTarget(rows);
  onFrameTarget_ = false;
  const bool unpaused = host_->IsClassicGameUnpaused();
  if (unpaused) RenderScene(seconds);

  // The room goes to the scene target; without one, everything lands on the back buffer.
  // While the opaque classic picture covers the whole frame the room would be drawn
  // and composed only to be painted over: the queue phase above still runs, the
  // pixels are skipped (the effect handlers do no work in that look either).
  const bool sceneBound = sceneTarget_.IsReady();
  const bool covered = ClassicPictureCoversFrame();
  const bool drawScene = unpaused && scene_ && !(sceneBound && covered);
  if (!(sceneBound && covered)) {
    Renderer::SetRenderTarget(sceneTarget_);
    // The scene target is the room's whole picture: no scissor (the layout's
    // rectangle belongs to the window); without it the back buffer took its
    // place and the frame's rectangle holds again.
    if (sceneBound) {
      Renderer::DisableScissor();
    } else {
      ApplyLayoutScissor();
    }
    Renderer::SetMatrix(kMatrixProjection, sceneBound ? sceneProjection_ : frameProjection_);
    if (!drawScene) Renderer::Clear();  // drawing the scene clears first anyway
  }
  if (drawScene) DrawSceneIntoTarget();
  if (unpaused && scene_ && host_->IsLatestSnapshotReady()) {
    const float promptAlpha = host_->GetSkipPromptAlpha();
    if (promptAlpha > 0.0f) DrawButtonPrompt(host_->LookupText(kSkipPromptKey), kSkipPromptIcon, promptAlpha);
  }
  if (sceneBound) ComposeRoomOnFrameTarget(rows, covered);
  if (host_->IsClassicGameRunning()) DrawClassicPicture(rows);

  // Interface in viewport pixels, y down.
  const float W = static_cast<float>(Renderer::GetViewportWidth());
  const float H = static_cast<float>(Renderer::GetViewportHeight());
  Renderer::SetMatrix(kMatrixProjection,
                      MakeMatrix(2.0f * frameScale_ / W, -2.0f * frameScale_ / H, -frameScale_, frameScale_));
  DrawInterface(static_cast<uint32_t>(static_cast<uint64_t>(seconds * 1000.0f)));
  if (composed_ && onFrameTarget_) CopyToBackBuffer();
}

bool GameRendering::ComposesOnFrameTarget() const {
  return host_->GetClassicShakeOffset() != 0 && host_->IsClassicGameUnpaused();
}

bool GameRendering::ClassicPictureCoversFrame() const {
  // Fully shown, the picture is opaque (s(1) = 1) and spans the whole frame.
  return host_->IsClassicGameRunning() && host_->IsClassicShown() && host_->GetClassicPictureWeight() >= 1.0f;
}

void GameRendering::RenderScene(float seconds) {
  const Renderer::GLStateBlock block = Renderer::GetRenderState();
  if (scene_) {
    scene_->SetupProjection(kFrameWidth, kFrameHeight, seconds);
    if (!host_->IsClassicShown()) {
      DrawTalkTexts();
      host_->BroadcastDrawAfterObjects();
    }
  }
  Renderer::SetRenderStateBlock(block, false);
}

void GameRendering::DrawSceneIntoTarget() {
  const Renderer::Matrix16 world = Renderer::GetMatrix(kMatrixWorld);
  const Renderer::Matrix16 projection = Renderer::GetMatrix(kMatrixProjection);
  Renderer::SetClearColor(0, 0, 0, 1);
  // Where the room's pictures paint the target opaquely nothing of the clear
  // would show: only the rest is cleared.
  ClearSceneArea(scene_->GetUncoveredArea());
  scene_->Draw(actorEffect_);
  Renderer::SetMatrix(kMatrixWorld, world);
  Renderer::SetMatrix(kMatrixProjection, projection);
}

void GameRendering::ClearSceneArea(const scene::UncoveredArea& area) const {
  // The room's pictures paint every pixel whose centre they hold: a pixel
  // shows what lies under them when its centre is in the area. Those are
  // cleared, and those whose centres lie within an eighth of a pixel of it,
  // whichever way the rasteriser takes an edge through a centre.
  constexpr float kMargin = 0.125f;
  const float w = static_cast<float>(sceneWidth_), h = static_cast<float>(sceneHeight_);
  const auto first = [](float clip, float size) {
    return static_cast<int32_t>(std::ceil((clip + 1.0f) * 0.5f * size - 0.5f - kMargin));
  };
  const auto end = [](float clip, float size) {
    return static_cast<int32_t>(std::floor((clip + 1.0f) * 0.5f * size - 0.5f + kMargin)) + 1;
  };
  for (uint32_t i = 0; i < area.count; ++i) {
    const scene::ClipRect& r = area.rects[i];
    if (r.x0 <= -1.0f && r.y0 <= -1.0f && r.x1 >= 1.0f && r.y1 >= 1.0f) {
      Renderer::Clear();
      return;
    }
    const int32_t x0 = first(r.x0, w), y0 = first(r.y0, h);
    Renderer::ClearRectangle(x0, y0, end(r.x1, w) - x0, end(r.y1, h) - y0);
  }
}

void GameRendering::ComposeRoomOnFrameTarget(const RowTerms& rows, bool covered) {
  composed_ = true;
  // The back buffer is redrawn whole every frame (the bands cleared, the
  // frame's rectangle covered), as the frame target is.
  onFrameTarget_ = ComposesOnFrameTarget();
  Renderer::SetRenderTarget(onFrameTarget_ ? frameTarget_ : qon::ResourceHandle());
  // Binding a target resets the scissor to the whole target: the frame target
  // shares the viewport's coordinates, so the frame's rectangle holds again and
  // clips the room, the classic picture and the gameplay interface to the frame.
  ApplyLayoutScissor();
  // No pass tests depth: clearing it would only cost.
  Renderer::SetClearDepth(false);
  Renderer::SetRenderState(Renderer::kStateDepthTest, 0);
  Renderer::SetRenderState(Renderer::kStateDepthWrite, 0);
  float x0 = 0.0f;
  float h = kFrameHeight;
  if (host_->IsClassicGameRunning()) {
    const float s = Smoothstep(host_->GetSecondHalfWeight());
    if (rows.showsClassicOnly) {
      x0 = s * -kClassicOnlyInset * 1.4f;
    } else {
      const float hA = rows.rowsA == 200.0f ? kVerbBarRoomHeight : kFrameHeight;
      const float hB = rows.rowsB == 200.0f ? kVerbBarRoomHeight : kFrameHeight;
      h = hA + s * (hB - hA);
    }
  }
  // The bands around the frame are black. Inside it, the opaque classic
  // picture (covered) or the room's copy, which replaces what lies under it,
  // draws every pixel: clearing there would only be painted over. A screen
  // effect may leave pixels out, so under one the whole target is cleared.
  const bool roomFillsFrame = h >= kFrameHeight && x0 <= 0.0f && screenEffect_ == nullptr;
  if (covered || roomFillsFrame) {
    ClearOutsideFrame();
  } else {
    Renderer::Clear();  // the whole target, scissor or not
  }
  if (covered) {
    Renderer::SetMatrix(kMatrixProjection, frameProjection_);  // the classic picture draws in frame units
    return;
  }
  // With the verb bar under the remastered room, the classic picture fills the frame first.
  if (host_->GetOptions().GetInterfaceFlagA() && !rows.classicOnly) {
    frameBuffer_->AddSprite(0, 0, kFrameWidth, kFrameHeight, 1.0f, 0, 0, kClassicU, 200.0f * kClassicRowV, 1, 1, 1,
                            1, classicSurface_);
  }
  Renderer::PushRenderState();
  // One and zero: the copy replaces what lies under it. With blending off the
  // result is the same and the target is not read.
  Renderer::SetRenderState(Renderer::kStateBlend, 0);
  Renderer::SetRenderState(Renderer::kStateSourceFactor, kFactorOne);
  Renderer::SetRenderState(Renderer::kStateDestinationFactor, kFactorZero);
  // The target's rows are stored bottom-up: top at h, bottom at 0.
  frameBuffer_->AddSprite(x0, h, kFrameWidth - x0, 0, 1.0f, 0, 0, 1, 1, 1, 1, 1, 1, TargetSurface(sceneTarget_));
  Renderer::SetMatrix(kMatrixProjection, frameProjection_);
  if (screenEffect_) {
    screenEffect_->Apply();
    frameBuffer_->Flush(screenEffect_->effect);
  } else {
    frameBuffer_->Flush(Renderer::GetDefaultEffect(true, false));
  }
  Renderer::PopRenderState();
}

void GameRendering::ClearOutsideFrame() const {
  // The frame's rectangle is the scissor box; the draw that fills it may leave
  // its last column or row out where the box was rounded up, so the bands
  // reach one pixel into it.
  const int32_t W = static_cast<int32_t>(Renderer::GetViewportWidth());
  const int32_t H = static_cast<int32_t>(Renderer::GetViewportHeight());
  const int32_t left = layout_.scissorX + 1, bottom = layout_.scissorY + 1;
  const int32_t right = layout_.scissorX + layout_.scissorWidth - 1;
  const int32_t top = layout_.scissorY + layout_.scissorHeight - 1;
  if (right <= left || top <= bottom) {
    Renderer::Clear();
    return;
  }
  Renderer::ClearRectangle(0, 0, left, H);
  Renderer::ClearRectangle(right, 0, W - right, H);
  Renderer::ClearRectangle(left, 0, right - left, bottom);
  Renderer::ClearRectangle(left, top, right - left, H - top);
}

void GameRendering::DrawClassicPicture(const RowTerms& rows) {
  const float w = host_->GetClassicPictureWeight();
  if (!host_->IsClassicShown() && !(w > 0.0001f)) return;
  const float s = Smoothstep(host_->GetSecondHalfWeight());
  float shownRows = rows.rowsA + s * (rows.rowsB - rows.rowsA);
  float inset = 0.0f;
  if (rows.showsClassicOnly) {
    shownRows = 200.0f;
    inset = kClassicOnlyInset + s * (0.0f - kClassicOnlyInset);  // widens to the full frame as t goes to 1
  }
  const float a = Smoothstep(w);
  const Renderer::GLStateBlock block = Renderer::GetRenderState();
  Renderer::SetRenderState(Renderer::kStateSourceFactor, kFactorSourceAlpha);
  // The picture has no alpha of its own: at full weight blending would only copy it.
  if (a >= 1.0f) Renderer::SetRenderState(Renderer::kStateBlend, 0);
  frameBuffer_->AddSprite(inset, 0, kFrameWidth - inset, kFrameHeight, 1.0f, 0, 0, kClassicU, shownRows * kClassicRowV,
                          1, 1, 1, a, classicSurface_);
  frameBuffer_->Flush(Renderer::GetDefaultEffect(true, true));
  // Side masks cover whatever of the room lies beside a narrowed picture. Beside
  // a full-width one nothing was drawn: the cleared target is black there already.
  if (inset > 0.0f) {
    const float sideAlpha = a;
    overlayBuffer_->AddSprite(-500.0f, 0, inset, kFrameHeight, 0.0f, 0, 0, 1, 1, 0, 0, 0, sideAlpha,
                              qon::ResourceHandle());
    overlayBuffer_->AddSprite(kFrameWidth - inset, 0, kFrameWidth + 500.0f, kFrameHeight, 0.0f, 0, 0, 1, 1, 0, 0, 0,
                              sideAlpha, qon::ResourceHandle());
    overlayBuffer_->Flush(Renderer::GetDefaultEffect(false, true));
  }
  Renderer::SetRenderStateBlock(block, false);
}

void GameRendering::DrawInterface(uint32_t ms) {
  GameTask* root = host_->GetTaskRoot();
  ClassicTransitionRecord transition;
  const bool maskActive = host_->GetLatestTransition(&transition) && transition.activeCount > 0;

  // The gameplay interface shows only in the fully remastered look.
  Task* renderTask = root ? root->GetRenderTask() : nullptr;
  if (!maskActive && host_->GetCurrentArtBlend() == 0.0f && renderTask) {
    if (!root->IsPausingMenuOpen()) renderTask->Update(ms);
    renderTask->Render(ms);
  }

  Renderer::DisableScissor();
  Renderer::ResetMatrix(kMatrixProjection);
  textBuffer_->Flush(Renderer::GetDefaultEffect(false, false));

  GameplayOverlay* overlay = root ? root->GetOverlay() : nullptr;
  if (!maskActive) {
    if (overlay) {
      const Renderer::Matrix16 projection = Renderer::GetMatrix(kMatrixProjection);
      Renderer::ResetMatrix(kMatrixProjection);
      overlay->Draw();
      Renderer::SetMatrix(kMatrixProjection, projection);
    }
  } else if (overlay) {
    overlay->ClearSpriteBuffer();
  }
  // The commentary's prompt and subtitles, over the whole screen.
  if (CommentaryTask* commentary = root ? root->GetCommentary() : nullptr) commentary->Draw();

  if (maskActive && host_->IsClassicGameUnpaused()) {
    // The mask is drawn in clip space; the menus after it need the matrices back.
    const Renderer::Matrix16 world = Renderer::GetMatrix(kMatrixWorld);
    const Renderer::Matrix16 projection = Renderer::GetMatrix(kMatrixProjection);
    Renderer::PushRenderState();
    Renderer::SetMatrix(kMatrixWorld, Renderer::IdentityMatrix());
    Renderer::SetMatrix(kMatrixProjection, Renderer::IdentityMatrix());
    DrawTransitionMask(transition, *transitionBuffer_);
    transitionBuffer_->Flush(Renderer::GetDefaultEffect(false, false));
    Renderer::PopRenderState();
    Renderer::SetMatrix(kMatrixWorld, world);
    Renderer::SetMatrix(kMatrixProjection, projection);
  }

  if (TaskList* menus = root ? root->GetMenuRenderTasks() : nullptr; menus && menus->IsActive()) menus->Update(ms);
  Renderer::ResetMatrix(kMatrixProjection);
}

void GameRendering::CopyToBackBuffer() {
  Renderer::SetRenderTarget(qon::ResourceHandle());
  const float W = static_cast<float>(Renderer::GetViewportWidth());
  const float H = static_cast<float>(Renderer::GetViewportHeight());
  const int32_t shake = host_->GetClassicShakeOffset();
  float top = 0.0f;
  float bottom = H;
  if (shake != 0 && host_->IsClassicGameUnpaused()) {
    const float y = static_cast<float>(shake) * kShakePixels;
    if (y > 0) {
      frameBuffer_->AddSprite(0, 0, W, y, 1.0f, 0, 0, 1, 1, 0, 0, 0, 1, qon::ResourceHandle());
    } else {
      frameBuffer_->AddSprite(0, H + y, W, H, 1.0f, 0, 0, 1, 1, 0, 0, 0, 1, qon::ResourceHandle());
    }
    top = y;
    bottom = H + y;
  }
  frameBuffer_->AddSprite(0, bottom, W, top, 1.0f, 0, 0, 1, 1, 1, 1, 1, 1, TargetSurface(frameTarget_));
  Renderer::PushRenderState();
  Renderer::SetRenderState(Renderer::kStateBlend, 0);
  Renderer::SetRenderState(Renderer::kStateSourceFactor, kFactorOne);
  Renderer::SetRenderState(Renderer::kStateDestinationFactor, kFactorZero);
  // Unshifted, texels land one to one on pixels: point sampling gives the same
  // picture as the filtered copy for less work.
  frameBuffer_->Flush(Renderer::GetDefaultEffect(true, top == 0.0f));
  Renderer::PopRenderState();
}

// --- Loading frame ---

void GameRendering::RenderLoadingFrame() {
  ComputeViewLayout();
  Renderer::SetRenderTarget(qon::ResourceHandle());
  Renderer::Clear();
  Renderer::DisableScissor();
  Renderer::ResetMatrix(kMatrixProjection);
  if (loadingIndicator_) loadingIndicator_->Draw();
}
