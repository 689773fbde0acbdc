/*
 * Drives commentary from the player's key and the current room, then paints the result over the
 * frame. Update brings the tracker up to date, works out whether commentary should run and calls
 * the tracker's Start or Stop on a change; Draw asks the tracker again and picks the prompt or the
 * subtitle band. Both rely on CanShowPrompt, which gates the key as well as the picture. Start has
 * to create the sprite buffer before Draw can paint, and SetLayout supplies the screen edges that
 * size the band.
 */
#include "ui/menus/commentary.h"

#include <algorithm>

#include "game/input/game_input_controller.h"
#include "game/progress/commentary_tracker.h"
#include "game/progress/tracker_snapshot.h"
#include "game/saves/game_options.h"
#include "game/screen/game_task_host.h"
#include "render/render_device.h"
#include "render/render_state.h"
#include "scene/bundle.h"
#include "scene/index.h"
#include "twodee/image.h"
#include "twodee/sprite_buffer.h"
#include "twodee/text/sprite_font.h"
#include "twodee/text/text_layout.h"
#include "twodee/twodee_resources.h"
#include "ui/menus/commentary_subtitles.h"
#include "ui/menus/menu_environment.h"

namespace UI {
namespace {

constexpr const char* kSheet = "Commentary";
constexpr const char* kPadIcon = "info_pad_icon";
constexpr const char* kKeyIcon = "info_key_icon_en";
constexpr uint32_t kBufferSprites = 1024;
// Equal to kPromptMs plus kPromptFadeMs (5000 + 500), the first timer value at which the prompt's
// alpha is 0; keep the three in step.
constexpr uint32_t kHiddenPromptMs = 5500;

GameTaskHost* Host() { return GetMenuEnvironment().host; }

bool IsPadActive() { return (GetMenuEnvironment().GetInputMode() & GameInputController::kPadMode) != 0; }

// The commentary key is no menu's: it is read as the frame has it.
bool WasPressed(uint32_t action) { return ((GetMenuEnvironment().GetFramePressedButtons() >> action) & 1u) != 0; }

bool IsCommentaryOn() {
  GameTaskHost* host = Host();
  return host != nullptr && host->GetOptions().GetCommentary() != 0;
}

}  // namespace

Commentary::Commentary() : CommentaryTask(kName) {}

Commentary::~Commentary() {
  delete buffer_;
  buffer_ = nullptr;
}

int32_t Commentary::Start() {
  sheet_ = Index::Find(kSheet, false);
  const Bundle* sheet = GetReadyBundle(sheet_);
  // Leaves before the buffer exists, so buffer_ stays null and Draw returns at once.
  if (sheet == nullptr) return 1;
  padIcon_ = sheet->Find(kPadIcon);
  keyIcon_ = sheet->Find(kKeyIcon);
  buffer_ = new TwoDee::SpriteBuffer(kBufferSprites, TwoDee::SpriteBuffer::kSortNone, false, true);
  return 0;
}

void Commentary::Stop() {
  delete buffer_;
  buffer_ = nullptr;
}

void Commentary::SetLayout(float left, float top, float right, float bottom, float sceneLeft, float sceneTop,
                           float sceneRight, float sceneBottom) {
  // The arrays' order differs from the parameters': width is [1] - [0] and height is [3] - [2].
  screen_[0] = left, screen_[1] = right, screen_[2] = top, screen_[3] = bottom;
  scene_[0] = sceneLeft, scene_[1] = sceneRight, scene_[2] = sceneTop, scene_[3] = sceneBottom;
}

bool Commentary::CanShowPrompt() const {
  const TrackerSnapshot& snapshot = CommentaryTracker::Get().Snapshot();
  if (snapshot.IsScriptRunning(20) || snapshot.IsScriptRunning(86)) return false;
  GameTaskHost* host = Host();
  if (host != nullptr && host->IsZindleGameActive()) return false;
  // A dialogue menu on a pad takes the pad's buttons.
  return !(IsPadActive() && snapshot.DialogChoiceCount() != 0);
}

int32_t Commentary::Update(uint32_t ms) {
  CommentaryTracker& tracker = CommentaryTracker::Get();
  const bool wasOn = tracker.IsPlaying();
  GameTaskHost* host = Host();
  if (host == nullptr || !host->IsClassicGameRunning() || !IsCommentaryOn()) {
    if (wasOn) tracker.Stop();
    return 0;
  }
  // Returns before the tracker and the prompt timer move, so both stand still while the fiber
  // waits.
  if (host->IsClassicFiberWaiting()) return 0;
  // While a saved game loads the engine's frames are held and name the room
  // a fresh engine starts in, not the loaded one: the loaded room decides.
  if (!tracker.Snapshot().IsReady()) return 0;
  tracker.Update();
  // Held at 0 while there is no point, so the prompt's time runs from when one is reached.
  promptTimer_ = tracker.HasPoint() ? promptTimer_ + ms : 0;
  const int32_t room = tracker.Snapshot().Room();
  const bool canPrompt = CanShowPrompt();
  // Starts from the state before tracker.Update. If playback ended inside that call, want and
  // wasOn both begin as true, so the ended commentary is not started again.
  bool want = wasOn;
  if (tracker.IsPlaying()) {
    if (canPrompt && WasPressed(kStopAction) && !tracker.IsAutoPlayPoint()) want = false;
  } else if (canPrompt && WasPressed(kStartAction) && !tracker.IsAutoPlayPoint()) {
    want = tracker.HasPoint();
  }
  // Comes after the key test, so a room change overrides a press in the same frame: without a
  // self-playing point want becomes false. lastRoom_ begins at -1, so the first ready frame
  // normally counts as a change.
  if (room != lastRoom_) {
    // Where the prompt may not show, and after room 92, it stays hidden in the new room.
    promptTimer_ = !canPrompt || lastRoom_ == kNoPromptRoom ? kHiddenPromptMs : 0;
    // Stored after the timer line, which still needs the number of the room being left.
    lastRoom_ = room;
    if (!tracker.IsAutoPlayPoint()) {
      want = false;
    } else if (!tracker.IsPlaying()) {
      want = true;
    }
  }
  if (want != wasOn) {
    if (want) {
      tracker.Start();
    } else {
      tracker.Stop();
    }
  }
  return 0;
}

float Commentary::GetPromptAlpha() const {
  // A timer of 5250 gives 1 - 250 / 500 = 0.5. The min stops the fade at 500 ms, so alpha does not
  // go below 0.
  if (promptTimer_ <= kPromptMs) return 1.0f;
  return 1.0f - static_cast<float>(std::min(promptTimer_ - kPromptMs, kPromptFadeMs)) / static_cast<float>(kPromptFadeMs);
}

void Commentary::Draw() {
  if (!IsCommentaryOn() || buffer_ == nullptr) return;
  // Kept in a local and set again after Flush, so later drawing is not left with the reset matrix.
  const Renderer::Matrix16 projection = Renderer::GetMatrix(Renderer::kMatrixProjection);
  Renderer::ResetMatrix(Renderer::kMatrixProjection);
  buffer_->Clear();
  CommentaryTracker& tracker = CommentaryTracker::Get();
  // No font: no text, and the band's height has no line in it.
  GameTaskHost* host = Host();
  const TwoDee::Text::SpriteFont* font = host != nullptr ? host->GetInterfaceFont() : nullptr;
  if (!tracker.IsPlaying() && tracker.HasPoint() && !tracker.IsAutoPlayPoint() && CanShowPrompt()) {
    DrawCommentaryPrompt(font);
  }
  if (tracker.IsPlaying()) {
    DrawSubtitleBox(font);
    static const char* const kWaiting = "(...)";
    DrawSubtitleText(tracker.IsPaused() ? kWaiting : tracker.GetSubtitle().CStr(), font);
  }
  buffer_->Flush(qon::ResourceHandle());
  Renderer::SetMatrix(Renderer::kMatrixProjection, projection);
}

void Commentary::DrawCommentaryPrompt(const TwoDee::Text::SpriteFont* font) {
  // Draw gets the font from the host, so passing this test also means host below is not null.
  if (font == nullptr) return;
  GameTaskHost* host = Host();
  const float W = static_cast<float>(Renderer::GetViewportWidth());
  const float H = static_cast<float>(Renderer::GetViewportHeight());
  const char* begin = host->LookupText("COMMENTARY_PRESS_BEGIN");
  const char* end = host->LookupText("COMMENTARY_PRESS_END");
  const qon::Vector2 beginSize = font->MeasureString(begin);
  const qon::Vector2 endSize = font->MeasureString(end);
  qon::Vector2 anchor(0.06f * W, 0.025f * H + beginSize.y);
  host->ProjectToScreen(&anchor.x, &anchor.y);
  const qon::Colour colour(1.0f, 1.0f, 1.0f, GetPromptAlpha());
  TwoDee::Text::DrawText(buffer_, begin, *font, anchor, TwoDee::Text::kAlignStart, 0.85f * W, colour, 0.1f, false);
  const float s = host->GetInterfaceScale();
  // The anchor moves right past each piece in turn; without a ready icon the end text directly
  // follows the begin text.
  anchor.x += beginSize.x;
  // The button's picture sits between the two words, centred on the end text.
  if (const TwoDee::Image* icon = TwoDee::GetReadyImage(IsPadActive() ? padIcon_ : keyIcon_)) {
    const float iw = static_cast<float>(icon->GetWidth());
    const float ih = static_cast<float>(icon->GetHeight());
    icon->Draw(buffer_, qon::Vector2(anchor.x, anchor.y + (endSize.y - ih * s) * 0.5f), qon::Vector2(s, s), 0.2f,
               colour);
    anchor.x += iw * s;
  }
  TwoDee::Text::DrawText(buffer_, end, *font, anchor, TwoDee::Text::kAlignStart, 0.85f * W, colour, 0.1f, false);
}

void Commentary::DrawSubtitleBox(const TwoDee::Text::SpriteFont* font) {
  const float w = screen_[1] - screen_[0];
  const float h = screen_[3] - screen_[2];
  const float line = font != nullptr ? font->GetLineHeight() : 0.0f;
  // The text starts 0.05h down and has two lines, so its middle is one line further. With h = 1080
  // and a line of 40 the centre is 94 and half is 77.8: the band runs from 16.2 to 171.8 around
  // text from 54 to 134.
  const float centre = 0.05f * h + line;
  const float half = (2.0f * line + 0.07f * h) * 0.5f;
  buffer_->AddSprite(0.0f, centre - half, w, centre + half, 0.0f, 0, 0, 1, 1, 0, 0, 0, 0.75f, qon::ResourceHandle());
}

void Commentary::DrawSubtitleText(const char* text, const TwoDee::Text::SpriteFont* font) {
  if (text == nullptr || text[0] == 0 || font == nullptr) return;
  const float w = screen_[1] - screen_[0];
  const float h = screen_[3] - screen_[2];
  const float margin = 0.05f * w;
  TwoDee::Text::TextLayout layout;
  layout.offset = qon::Vector2(margin, 0.05f * h);
  layout.wrapWidth = w - 2.0f * margin;
  layout.boxHeight = 0.0f;
  layout.hAlign = TwoDee::Text::kAlignStart;
  layout.colour = qon::Colour(1.0f, 1.0f, 1.0f, 1.0f);
  layout.depth = 0.1f;
  layout.shadow = false;
  bool playing = false;
  float progress = CommentaryTracker::Get().GetProgress(&playing);
  // When nothing is playing, a progress of 1 selects the last page.
  if (!playing) progress = 1.0f;
  const std::string page = FitSubtitle(text, progress, *font, layout);
  TwoDee::Text::DrawLayout(buffer_, page.c_str(), *font, layout);
}

}  // namespace UI
