/*
 * Builds a panel of toolkit controls on its own UI context and sprite buffer. Open creates them
 * under one backdrop button, then Layout sizes them and ShowValue writes the slider's number into
 * the label. From there control events drive it: a slider change rewrites the label, a cell click
 * starts a flash, and Close starts a fade that ends by destroying the backdrop. The destroying
 * event nulls the control pointers, which Layout, Update and OnClose test before use.
 */
#include "demo/twodee/twodee_demo_panel.h"

#include <cmath>
#include <cstdio>

#include "demo/twodee/twodee_demo_input.h"
#include "demo/twodee/twodee_demo_layout.h"
#include "render/render_resources.h"
#include "twodee/bundle.h"
#include "twodee/sprite_buffer.h"
#include "twodee/twodee_resources.h"
#include "twodee/ui/button.h"
#include "twodee/ui/context.h"
#include "twodee/ui/dial_slider.h"
#include "twodee/ui/fade.h"
#include "twodee/virtual_resolution.h"

namespace TwoDeeDemo {
namespace {

using TwoDee::UI::Button;

// Both axes scale by the screen height, so shapes keep their proportions: with 720 virtual lines
// on a 1080-line screen, Px(2) is 3 pixels.
float Px(float units) { return units * static_cast<float>(TwoDee::GetScreenHeight()) / TwoDee::kVirtualHeight; }

qon::Colour FromArray(const float c[4]) { return qon::Colour(c[0], c[1], c[2], c[3]); }

const char* const kCaptions[6] = {"ONE", "TWO", "THREE", "FOUR", "FIVE", "SIX"};

Button* MakeButton(TwoDee::UI::Control* parent, const qon::ResourceHandle& font, const char* caption) {
  Button* b = Button::Create();
  b->SetFont(font);
  b->SetText(caption);
  b->SetLayoutText(true);
  b->SetTextAlignment(TwoDee::UI::kTextCentre | TwoDee::UI::kTextMiddle);
  b->SetFocusedImageColor(FromArray(kFocusOverlay));
  b->SetParent(parent);
  return b;
}

}  // namespace

Panel::Panel(DemoInput* input)
    : input_(input),
      context_(TwoDee::UI::Context::Create(input)),
      sprites_(std::make_unique<TwoDee::SpriteBuffer>(1024, 0, false, true)) {
  // The buffer is attached here because context_ is initialised before sprites_ exists.
  context_->SetSpriteBuffer(sprites_.get());
}

Panel::~Panel() {
  // The context holds a raw pointer to the sprite buffer, so it goes first.
  context_->Destroy();
  sprites_.reset();
}

void Panel::Open() {
  font_ = TwoDee::GetFont("fonts/demo.font");
  bundle_ = TwoDee::GetBundle("ui/demo.bundle");
  const qon::ResourceHandle& font = font_;
  // Null if the bundle is not ready; the cells then keep their captions but get no picture.
  const TwoDee::Bundle* pictures = TwoDee::GetReadyBundle(bundle_);
  panel_ = Button::Create();  // a button that never takes the focus: a tinted backdrop
  panel_->SetFocusable(false);
  panel_->SetImageColor(FromArray(kPanelColour));
  panel_->SetParent(context_->GetRootControl());
  // The closing fade destroys the panel, not this class, so without this event the raw control
  // pointers would dangle.
  panel_->GetDestroyingEvent().Subscribe(this, &Panel::OnPanelDestroying);
  for (int i = 0; i < 6; ++i) {
    cells_[i] = MakeButton(panel_, font, kCaptions[i]);
    if (pictures) cells_[i]->SetImage(pictures->GetImage(i < 3 ? 0 : 1));  // gems above, leaves below
    cells_[i]->SetImageColor(1.0f, 1.0f, 1.0f, 0.9f);
    cells_[i]->SetTextShadow(true);
    cells_[i]->GetClickedEvent().Subscribe(this, &Panel::OnCellClicked);
  }
  label_ = MakeButton(panel_, font, "");
  label_->SetFocusable(false);
  label_->SetImageColor(0.0f, 0.0f, 0.0f, 0.0f);
  slider_ = TwoDee::UI::DialSlider::Create();
  slider_->SetRange(0, 100, kSliderStep, kSliderStart);
  slider_->SetTrackColour(qon::Colour(0.35f, 0.38f, 0.5f, 1.0f));
  slider_->SetFocusedTrackColour(qon::Colour(0.7f, 0.75f, 0.9f, 0.5f));
  slider_->SetKnobColour(FromArray(kKnobColour));
  slider_->SetFocusedKnobColour(qon::Colour(1.0f, 1.0f, 1.0f, 0.5f));
  slider_->SetParent(panel_);
  slider_->GetValueChangedEvent().Subscribe(this, &Panel::OnValueChanged);
  close_ = MakeButton(panel_, font, "CLOSE");
  close_->SetImageColor(0.55f, 0.14f, 0.16f, 1.0f);
  close_->GetClickedEvent().Subscribe(this, &Panel::OnClose);
  // Layout and ShowValue use the controls without testing each one, so they run only after all are
  // created.
  Layout();
  ShowValue();
  panel_->SetOpacity(0.0f);
  TwoDee::UI::Effects::Fade::Create(panel_, 0.0f, 1.0f, kFadeInSeconds, TwoDee::UI::Effects::kFadeStop,
                                    TwoDee::UI::Effects::kFadeSmoothstep);
}

// Does nothing before Open or after the panel is destroyed. The panel's corner is a screen
// position, while the controls' rectangles are relative to the panel and need only Px.
void Panel::Layout() {
  if (!panel_) return;
  const qon::Vector2 corner = TwoDee::VirtualToScreen({kPanelLeft, kPanelTop});
  panel_->SetRect(corner.x, corner.y, Px(kPanelWidth), Px(kPanelHeight));
  const qon::Vector2 textScale(Px(2), Px(2));
  for (int i = 0; i < 6; ++i) {
    // Cells fill row by row: cell 4 gets column 4 % 3 = 1 and row 4 / 3 = 1, the middle of the
    // lower row.
    const float x = kCellLeft + static_cast<float>(i % 3) * (kCellWidth + kCellGap);
    const float y = kCellTop + static_cast<float>(i / 3) * (kCellHeight + kCellGap);
    cells_[i]->SetRect(Px(x), Px(y), Px(kCellWidth), Px(kCellHeight));
    cells_[i]->SetTextScale(textScale);
    cells_[i]->SetTextShadowOffset(qon::Vector2(1, 1));
  }
  label_->SetRect(Px(kLabelLeft), Px(kLabelTop), Px(kLabelWidth), Px(kLabelHeight));
  label_->SetTextScale(textScale);
  slider_->SetRect(Px(kSliderLeft), Px(kSliderTop), Px(kSliderWidth), Px(kSliderHeight));
  slider_->SetKnobSize(Px(kKnobWidth), Px(kKnobHeight));
  close_->SetRect(Px(kCloseLeft), Px(kCloseTop), Px(kCloseWidth), Px(kCloseHeight));
  close_->SetTextScale(textScale);
}

void Panel::ShowValue() {
  char text[32];
  // Rounds to the nearest whole number, so 49.6 shows as "VALUE 50".
  std::snprintf(text, sizeof(text), "VALUE %d", static_cast<int>(std::lround(slider_->GetValue())));
  label_->SetText(text);
}

void Panel::OnValueChanged(const TwoDee::UI::ControlEventArgs&) { ShowValue(); }

// A clicked cell flashes its caption green and back.
void Panel::OnCellClicked(const TwoDee::UI::ControlEventArgs& args) {
  // The unchecked cast holds because only the cells, which are Buttons, subscribe to this handler.
  auto* cell = static_cast<Button*>(args.sender);
  // Both opacity ends are 1, so the visible flash comes from the two text colours set below.
  auto* flash = TwoDee::UI::Effects::Fade::Create(cell, 1.0f, 1.0f, 0.15f, TwoDee::UI::Effects::kFadeThereAndBack,
                                                  TwoDee::UI::Effects::kFadeLinear);
  if (!flash) return;
  flash->SetTargetButton(cell);
  flash->SetTarget(TwoDee::UI::Effects::kFadeTextColour);
  flash->SetStartColour(qon::Colour(1.0f, 1.0f, 1.0f, 1.0f));
  flash->SetEndColour(qon::Colour(0.3f, 1.0f, 0.4f, 1.0f));
}

void Panel::OnClose(const TwoDee::UI::ControlEventArgs&) {
  // A second Close during the fade-out must not start another fade.
  if (closing_ || !panel_) return;
  closing_ = true;
  panel_->SetInputEnabled(false);
  // Starts from the current opacity, so closing halfway through the fade-in does not jump to full
  // brightness first.
  TwoDee::UI::Effects::Fade::Create(panel_, panel_->GetOpacity(), 0.0f, kFadeOutSeconds,
                                    TwoDee::UI::Effects::kFadeDestroyOwner, TwoDee::UI::Effects::kFadeLinear);
}

// Clears everything together, which lets Layout test panel_ alone, and makes IsOpen false.
void Panel::OnPanelDestroying(const TwoDee::UI::ControlEventArgs&) {
  panel_ = nullptr;
  label_ = nullptr;
  slider_ = nullptr;
  close_ = nullptr;
  for (Button*& cell : cells_) cell = nullptr;
}

void Panel::Update(float seconds) {
  if (slider_) slider_->Update(seconds, input_->IsPointerHeld());
  // The context takes whole milliseconds: a step of 1/60 second is 16.67 and goes in as 17.
  context_->Update(static_cast<int32_t>(std::lround(seconds * 1000.0f)));
}

void Panel::Draw() {
  context_->Draw();
  sprites_->Flush(Renderer::GetDefaultEffect(false, true));
}

}  // namespace TwoDeeDemo
