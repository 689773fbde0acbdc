#pragma once
// GameRendering: the frame composer. Each running frame it draws the room into
// the scene target (1822 x 985 frame units, as many pixels as the room is
// shown at), places that frame letterboxed to the aspect of the shown classic
// rows, cross-fades the classic engine's own 320 x 200 picture over it by the
// art blend, adds the interface tasks, the transition masks and the menus.
// While the classic screen shakes the frame is composed on the viewport-sized
// frame target and copied to the back buffer shifted; otherwise that copy
// would move every pixel one to one, and the frame is composed on the back
// buffer itself. It owns the "classic-render" texture the Game uploads the
// classic picture into, the room's scene and the loading indicator. Main
// thread, GL context current.
//
// Index: view layout and running frame (RenderFrame), classic picture
// cross-fade (DrawClassicPicture), loading frame, targets and buffers.

#include <cstdint>
#include <memory>
#include <vector>

#include "game/view/view_layout.h"
#include "render/render_state.h"
#include "runtime/resource_handle.h"
#include "scene/uncovered_area.h"

class EffectObject;
class GameRenderingHost;
class GameScene;
class LoadingIndicator;
class SceneFactory;
class SceneHandOver;
struct TalkTextScene;

namespace qon {
class ResourceManager;
}
namespace TwoDee {
class SpriteBuffer;
}

class GameRendering {
 public:
  static constexpr float kShakePixels = 3.654822f;  // screen pixels per classic pixel of shake
  static constexpr uint32_t kClassicTextureWidth = 512;
  static constexpr uint32_t kClassicTextureHeight = 256;

  GameRendering();
  virtual ~GameRendering();
  GameRendering(const GameRendering&) = delete;
  GameRendering& operator=(const GameRendering&) = delete;

  // The renderer on the manager, the targets, "classic-render" and the sprite
  // buffers. False when the renderer or the classic texture cannot be made.
  bool Init(GameRenderingHost* host, qon::ResourceManager* manager);
  void Shutdown();
  void CreateFrameTarget();  // at the viewport size; again after every display change

  void RenderFrame(float seconds);
  virtual void RenderLoadingFrame();
  ViewLayout ComputeViewLayout();  // the first step of every frame: scissor, play area, projection
  void ApplyLayoutScissor() const;  // the frame's rectangle of the last layout, again

  // (x, y, 0, 1) times the scene projection: frame units to clip space.
  void FrameToClip(float x, float y, float out[4]) const;
  DisplayRect GetDisplayRect() const;  // the viewport scaled about its centre by the display scale
  DisplayRect GetViewRect() const;     // where the room shows: ComputeViewRect of the display rectangle

  // Talk texts and positioned texts of the latest classic frame, into the text buffer.
  void DrawTalkTexts();
  // Where DrawTalkTexts draws those texts this frame, in viewport pixels: at
  // most `most` rectangles into `boxes`; how many. None while the classic look
  // shows (its own screen draws them).
  int GetTalkTextBoxes(DisplayRect* boxes, int most);
  // A prompt with its button: the text split at "[...]", the button's icon from
  // "Icons" in its place, 200 virtual lines above the bottom centre.
  void DrawButtonPrompt(const char* text, const char* iconName, float alpha);

  void ClearHooks();  // both effects to none; every frame before the handlers' update
  void SetActorEffect(EffectObject* effect) { actorEffect_ = effect; }
  void SetScreenEffect(EffectObject* effect) { screenEffect_ = effect; }
  EffectObject* GetActorEffect() const { return actorEffect_; }
  EffectObject* GetScreenEffect() const { return screenEffect_; }

  // The room's scene: built by the factory (the stand-in without one).
  void SetSceneFactory(SceneFactory* factory) { sceneFactory_ = factory; }
  void CreateScene(const qon::ResourceHandle& room, void* cache);
  void SetScene(std::unique_ptr<GameScene> scene);  // replaces the scene (tests, tools)
  void DestroyScene();
  GameScene* GetScene() const { return scene_.get(); }
  void CaptureSceneFrame();  // the current scene's last frame goes to the next scene CreateScene builds
  void SetTransitionHold(bool hold) { transitionHold_ = hold; }  // set on changes between paired rooms
  bool IsTransitionHeld() const { return transitionHold_; }
  void UpdateSceneActors();  // once per classic frame
  void AdvanceSceneActors(uint32_t elapsedMs, uint32_t frameLengthMs);

  const qon::ResourceHandle& GetClassicSurface() const { return classicSurface_; }
  bool UploadClassicPicture(const uint16_t* pixels);  // 320 x 200 RGB565 into the top-left corner; false when not ready

  void SetMainSpriteBuffer(TwoDee::SpriteBuffer* buffer) { mainBuffer_ = buffer; }
  TwoDee::SpriteBuffer* GetMainSpriteBuffer() const { return mainBuffer_; }
  TwoDee::SpriteBuffer* GetTextBuffer() const { return textBuffer_.get(); }

  void CreateLoadingIndicator();  // replaces it
  void DestroyLoadingIndicator();
  LoadingIndicator* GetLoadingIndicator() const { return loadingIndicator_.get(); }

  bool IsComposed() const { return composed_; }
  void GetSceneTargetSize(uint32_t* width, uint32_t* height) const;  // pixels; the frame's units are 1822 x 985
  const Renderer::Matrix16& GetFrameProjection() const { return frameProjection_; }
  const Renderer::Matrix16& GetSceneProjection() const { return sceneProjection_; }
  const qon::ResourceHandle& GetFrameTarget() const { return frameTarget_; }
  const qon::ResourceHandle& GetSceneTarget() const { return sceneTarget_; }

 private:
  // The scene values the latest frame's texts are placed by; false when it has none to draw.
  bool GetTalkTextScene(TalkTextScene* scene);
  struct RowTerms {
    float rowsA, rowsB;
    bool classicOnly;       // the room's display kind is 2
    bool showsClassicOnly;  // ... and the classic picture is not fully shown
  };
  RowTerms ComputeRowTerms() const;
  void CreateSceneTarget();
  void FitSceneTarget(const RowTerms& rows);  // the target made again when the room's shown size changed
  bool ComposesOnFrameTarget() const;         // the classic screen shakes: the copy shifts the frame
  bool CreateClassicSurface();
  void CreateSpriteBuffers();
  void RenderScene(float seconds);
  void DrawSceneIntoTarget();
  void ClearSceneArea(const scene::UncoveredArea& area) const;  // in the bound scene target
  void ComposeRoomOnFrameTarget(const RowTerms& rows, bool covered);
  void ClearOutsideFrame() const;  // the frame target but the frame's rectangle
  bool ClassicPictureCoversFrame() const;
  void DrawClassicPicture(const RowTerms& rows);
  void DrawInterface(uint32_t ms);
  void CopyToBackBuffer();

  GameRenderingHost* host_ = nullptr;
  qon::ResourceManager* manager_ = nullptr;
  bool composed_ = false;
  float frameScale_ = 1.0f;
  std::unique_ptr<TwoDee::SpriteBuffer> frameBuffer_;       // 4 sprites
  EffectObject* actorEffect_ = nullptr;
  EffectObject* screenEffect_ = nullptr;
  std::unique_ptr<TwoDee::SpriteBuffer> textBuffer_;        // 1,024 sprites: talk texts and prompts
  std::unique_ptr<TwoDee::SpriteBuffer> transitionBuffer_;  // 16 sprites
  qon::ResourceHandle classicSurface_;
  std::vector<uint16_t> classicPixels_;  // the whole texture; sized by Init (construction allocates nothing)
  Renderer::Matrix16 sceneProjection_{};
  Renderer::Matrix16 frameProjection_{};
  ViewLayout layout_;  // the last one computed
  qon::ResourceHandle sceneTarget_;
  uint32_t sceneWidth_ = 0, sceneHeight_ = 0;  // the scene target's pixels
  qon::ResourceHandle frameTarget_;
  bool onFrameTarget_ = false;  // this frame was composed on the frame target
  std::unique_ptr<TwoDee::SpriteBuffer> overlayBuffer_;     // 2,048 sprites carrying their state
  TwoDee::SpriteBuffer* mainBuffer_ = nullptr;              // not owned: the menus' buffer
  std::unique_ptr<GameScene> scene_;
  std::unique_ptr<SceneHandOver> handOver_;
  bool transitionHold_ = false;
  SceneFactory* sceneFactory_ = nullptr;
  std::unique_ptr<LoadingIndicator> loadingIndicator_;
  qon::ResourceHandle iconSheet_;  // "Icons", held once found
};
