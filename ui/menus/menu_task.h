#pragma once
// UI::MenuTask: the base of every front-end screen on the menu stack. It gives
// a menu its sprite bundle (the text language's variant first, looked up again
// when the language changes), a tree of controls under a root control drawn
// through a UI context (its own, or the opener's), layout records that place
// controls on a 1920 x 1080 reference frame scaled and centred in the display
// on every display change, opacity fades that tell the menu when they end, a
// pad navigation map, a next menu pushed once its bundle is ready, and an
// input switch that restores the focus.
//
// The action protocol the concrete menus follow: a chosen button stores its
// action, disables input and fades the root out; the action is carried out
// when the fade-out ends. Main thread only.

#include <cstdint>

#include "game/tasks/ui_task_interfaces.h"
#include "runtime/array.h"
#include "runtime/resource_handle.h"
#include "runtime/sorted_map.h"
#include "runtime/string.h"
#include "twodee/ui/event_args.h"

namespace TwoDee {
class SpriteBuffer;
namespace UI {
class Button;
class Context;
class Control;
namespace Effects {
class Fade;
}
}  // namespace UI
}  // namespace TwoDee

namespace UI {

class MenuTask : public ::MenuTask {
 public:
  static constexpr float kReferenceWidth = 1920.0f;
  static constexpr float kReferenceHeight = 1080.0f;
  static constexpr float kFadeSecondsPerUnit = 0.5f;  // the standard fades: half a second from 0 to 1

  // One placed control, in reference-frame units. The caption forms also scale
  // the button's caption and draw it through a text layout without shadow.
  struct LayoutRecord {
    TwoDee::UI::Control* control = nullptr;
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    uint8_t caption = 0;

    static LayoutRecord Of(TwoDee::UI::Control* control);  // its current rectangle
    static LayoutRecord At(TwoDee::UI::Control* control, float x, float y, float width, float height);
    static LayoutRecord CaptionOf(TwoDee::UI::Button* button);
    static LayoutRecord CaptionAt(TwoDee::UI::Button* button, float x, float y, float width, float height);
  };

  struct FontSpec {
    uint32_t face = 0;
    int32_t size = 0;
    uint32_t style = 0;
    uint8_t absolute = 0;  // 0: the font directory scales the size to the screen
  };

  struct NavigationLinks {
    TwoDee::UI::Control* up = nullptr;
    TwoDee::UI::Control* down = nullptr;
    TwoDee::UI::Control* left = nullptr;
    TwoDee::UI::Control* right = nullptr;
  };

  // bundleName: null for a menu without sprites. parentContext: the opener's
  // context to share, or null for a context of its own on buffer. queueLoad:
  // the bundle loads in the background (else at once).
  MenuTask(const char* name, const char* bundleName, TwoDee::UI::Context* parentContext, TwoDee::SpriteBuffer* buffer,
           bool queueLoad);
  // A menu that may be made on any thread (a message box): it reads neither
  // the display nor the language nor the index until its Start, which must
  // then call LoadBundle itself.
  struct DeferredBundle {};
  MenuTask(const char* name, const char* bundleName, TwoDee::SpriteBuffer* buffer, DeferredBundle);

  // --- Task ---
  int32_t Update(uint32_t ms) override;  // language check, context, pad navigation, last focus; 0
  int32_t Render(uint32_t ms) override;  // backdrop, then the context's tree; 0
  // Context, root (not attached), display hook; 0. A failed bundle is told;
  // one whose file cannot be opened now refuses the start (1) with a box,
  // having undone it: the stack then wakes the menu under it.
  int32_t Start() override;
  void Stop() override;                  // unhooks, releases the next task, destroys the tree

  // --- Menu ---
  bool IsBundleReady() override;         // true without a bundle name
  bool HasBundleFailed() override;       // named, and its lookup found nothing or its load failed
  // The name whose lookup gave the bundle: the language's variant when the
  // index holds one, else the plain name. A failed variant is its own file's.
  const char* GetBundleName() override;
  virtual void ReloadBundle();           // at once, in the current language
  virtual void Relayout();               // every record, then the root centred in the display
  virtual void OnFadeInDone(const TwoDee::UI::ComponentEventArgs& args);
  virtual void OnFadeOutDone(const TwoDee::UI::ComponentEventArgs& args);
  virtual void SetInputEnabled(bool on);  // on: the last focused control, else the default focus
  virtual bool DrawsBackdrop() { return true; }
  // Whether the menu can be read and answered without its bundle (else a
  // bundle that failed ends the program with the data-fault box at Start).
  virtual bool CanShowWithoutBundle() const { return false; }

  void LoadBundle(bool queue);           // the language's variant, else the plain name
  // A sprite bundle of the index by name, the text language's variant first
  // (its pictures carry that language's words), else the plain name.
  // found: the name that gave the handle (or the plain name when none did).
  static qon::ResourceHandle FindLanguageBundle(const char* name, bool queue, qon::String* found = nullptr);
  static const char* Translate(const char* key);  // the key itself when no text is found
  void AddLayout(const LayoutRecord& record);
  void AddLayouts(const qon::Array<LayoutRecord>& records);
  // Blocks the control's own directional navigation and stores its links.
  void SetNavigation(TwoDee::UI::Control* control, const NavigationLinks& links);
  // Fades of a control's opacity (null: the root) with smoothstep easing,
  // seconds per unit of opacity. A new fade drops the running one unannounced.
  void StartFadeIn(TwoDee::UI::Control* control, float target, float secondsPerUnit);
  void StartFadeOut(TwoDee::UI::Control* control, float target, float secondsPerUnit);
  bool IsFadingOut() const;              // downwards, or from 0 to 0
  bool IsInputEnabled() const { return inputEnabled_ != 0; }
  void SetNextTask(::Task* task);        // takes over the caller's reference
  bool IsNextTaskReady();
  void PushNextTask();                   // queued on the menu stack, handed over
  static bool IsBackPressed();           // input action 5 this frame
  static bool IsStartPressed();          // input action 8 this frame
  // The font of a spec at a scale (size truncated), loaded at once; empty when
  // there is no font directory or no font fits.
  static qon::ResourceHandle FindFont(const FontSpec& spec, float scale);

  TwoDee::UI::Context* GetContext() const { return context_; }
  TwoDee::UI::Control* GetRoot() const { return root_; }
  TwoDee::UI::Effects::Fade* GetFade() const { return fade_; }
  const qon::ResourceHandle& GetBundle() const { return bundle_; }
  ::Task* GetNextTask() const { return nextTask_; }
  float GetScaleX() const { return scale_[0]; }
  float GetScaleY() const { return scale_[1]; }
  uint32_t GetLayoutCount() const { return layouts_.Count(); }
  TwoDee::UI::Control* GetLastFocused() const { return lastFocused_; }

 protected:
  ~MenuTask() override;

  // A sprite or picture of the ready bundle by name; empty when absent.
  qon::ResourceHandle FindSprite(const char* name) const;
  void SetDefaultFocus(TwoDee::UI::Control* control) { defaultFocus_ = control; }
  TwoDee::SpriteBuffer* GetSpriteBuffer() const { return buffer_; }
  void AttachRoot(float opacity);  // under the context's root control
  // The bundle's "background" on a non-focusable button under the root,
  // laid out over the whole reference frame.
  TwoDee::UI::Button* MakeFullScreenBackground();
  // The bundle's picture `sprite` at its own size on a non-focusable button
  // under the root, where the screens the options screen opens stand their
  // panel (230, 65 in the reference frame): the settings screen, the controls pages.
  TwoDee::UI::Button* MakePanel(const char* sprite);
  void WaitForBundleLoad();  // at once, pumping the loads until it is there or cannot be

 private:
  void OnFadeDone(const TwoDee::UI::ComponentEventArgs& args);
  // False when the bundle's file is there but cannot be opened now: the menu
  // is then not to be opened (a box says why); true when the data's fault
  // was reported (the program ends with its box).
  bool ReportFailedBundle();
  void StartFade(TwoDee::UI::Control* control, float target, float secondsPerUnit, bool in);
  void UpdatePadNavigation();
  void UpdateScale();
  static void OnDisplayChanged(void* menu);

  qon::ResourceHandle bundle_;
  int32_t language_ = 0;
  TwoDee::UI::Context* context_ = nullptr;
  TwoDee::UI::Control* root_ = nullptr;
  qon::SortedMap<TwoDee::UI::Control*, NavigationLinks> navigation_;
  void* displayHook_ = nullptr;
  qon::Array<LayoutRecord> layouts_;
  float scale_[2] = {1.0f, 1.0f};
  TwoDee::UI::Context* parentContext_;
  TwoDee::SpriteBuffer* buffer_;
  ::Task* nextTask_ = nullptr;
  uint8_t inputEnabled_ = 0;
  TwoDee::UI::Control* defaultFocus_ = nullptr;
  TwoDee::UI::Control* lastFocused_ = nullptr;
  TwoDee::UI::Effects::Fade* fade_ = nullptr;
  float fadeFrom_ = 0.0f;  // the running fade's start and target opacity
  float fadeTo_ = 0.0f;
  const char* bundleName_;
  qon::String bundleFound_;  // the name LoadBundle's lookup last went by
};

}  // namespace UI
