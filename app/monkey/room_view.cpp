/*
 * Looks into the running game, through its task stack, overlay and latest frame snapshot, to tell
 * the run where a pointer could act and what is being shown. Queries start afresh from game_ and
 * give an empty or negative answer when their screen is not up; the lists of aim points are
 * appended to the caller's vector in window coordinates. What is kept between calls serves to
 * learn which room objects lead into the earlier game: AfterFrame, run after each frame, records
 * them and Things then mostly passes them over.
 */
#include "app/monkey/room_view.h"

#include <SDL2/SDL.h>

#include <cmath>
#include <cstdio>

#include "classic/host/classic_frame_snapshot.h"
#include "game/shell/game.h"
#include "game/shell/sdl_host.h"
#include "game/tasks/task.h"
#include "game/tasks/task_stack.h"
#include "runtime/string_util.h"
#include "twodee/ui/context.h"
#include "twodee/ui/control.h"
#include "ui/menus/menu_task.h"
#include "ui/overlay/vrask_overlay.h"

namespace monkey {
namespace {

constexpr const char* kClassicGameTask = "VraskGameTask";

// Null without a game, without a task root, or when the overlay is of another type.
// ClassicGameShown includes this test, so code that has passed it, or TakesRoomInput, uses the
// result without another check.
UI::VraskOverlay* OverlayOf(Game* game) {
  GameTask* root = game != nullptr ? game->GetTaskRoot() : nullptr;
  return root != nullptr ? dynamic_cast<UI::VraskOverlay*>(root->GetOverlay()) : nullptr;
}

// The screen on top of the Game's stack (a menu, or the classic game's task).
Task* TopScreen(Game* game) {
  GameTask* root = game != nullptr ? game->GetTaskRoot() : nullptr;
  TaskStack* menus = root != nullptr ? root->GetMenuStack() : nullptr;
  return menus != nullptr ? menus->GetTop() : nullptr;
}

bool ClassicGameOnTop(Game* game) {
  Task* top = TopScreen(game);
  return top != nullptr && qon::StringCompare(top->GetName(), kClassicGameTask) == 0;
}

// The classic game plays in its room with nothing over it.
bool ClassicGameShown(Game* game) {
  // ClassicGameOnTop comes first because it is false for a null game; the calls on game after it
  // rely on that.
  return ClassicGameOnTop(game) && game->GetState() == kGameRunning && game->IsClassicGameRunning() &&
         !game->IsZindleGameActive() && OverlayOf(game) != nullptr;
}

// The middle of each control under `control` a click would reach: focusable,
// shown and taking input, as are all its parents.
void AddButtons(TwoDee::UI::Control* control, std::vector<AimPoint>* out, RoomView* view) {
  // Leaving here drops the whole subtree, which is how a hidden or disabled parent rules out its
  // children.
  if (!control->IsInputEnabled() || !control->IsVisible()) return;
  if (control->IsFocusable()) {
    TwoDee::Rect bounds;
    control->GetBounds(bounds, true);
    // The bounds are in the parent's frame.
    TwoDee::UI::Control* parent = control->GetParent();
    const TwoDee::Rect origin = parent != nullptr ? parent->GetAbsoluteRect() : TwoDee::Rect();
    // With the parent at x 100 and a control at 20 that is 50 wide, the middle is 100 + 20 + 25 =
    // 145, still in drawable pixels until ScreenToWindow turns it into a window position.
    float x = origin.x + bounds.x + bounds.width / 2.0f, y = origin.y + bounds.y + bounds.height / 2.0f;
    view->ScreenToWindow(&x, &y);
    out->push_back({static_cast<int32_t>(std::lround(x)), static_cast<int32_t>(std::lround(y))});
  }
  control->ForEachChild([out, view](TwoDee::UI::Control* child) {
    AddButtons(child, out, view);
    return false;
  });
}

}  // namespace

bool RoomView::GamePlays() { return ClassicGameShown(game_) && game_->IsGameplayActive(); }

// The snapshot must exist before Latest() is read, so Things and EgoWalks ask this first.
bool RoomView::TakesRoomInput() { return GamePlays() && vrask::ClassicFrameSnapshot::IsCreated(); }

void RoomView::ScreenToWindow(float* x, float* y) {
  int windowW = 0, windowH = 0, drawableW = 0, drawableH = 0;
  SDL_GetWindowSize(HostGetWindow(), &windowW, &windowH);
  SDL_GL_GetDrawableSize(HostGetWindow(), &drawableW, &drawableH);
  // A drawable without a size would mean dividing by zero, so the point is then left as it is.
  // Otherwise a 1280 wide drawable in a 640 wide window turns x 1000 into 500.
  if (drawableW > 0 && drawableH > 0) {
    *x = *x * static_cast<float>(windowW) / static_cast<float>(drawableW);
    *y = *y * static_cast<float>(windowH) / static_cast<float>(drawableH);
  }
}

void RoomView::Things(std::vector<AimPoint>* out) {
  if (!TakesRoomInput()) return;
  // Each tenth list keeps the known ways out, so the stream can still go into the earlier game,
  // only less often. The count moves only on calls that get past the check above.
  const bool allWays = ++thingLists_ % 10 == 0;
  UI::VraskOverlay* overlay = OverlayOf(game_);
  const vrask::ClassicFrameSnapshot& snapshot = vrask::ClassicFrameSnapshot::Latest();
  // In a dialogue the things to act on are its lines, where the overlay shows them.
  if (snapshot.DialogChoiceCount() > 0 && overlay->GetUiContext() != nullptr) {
    if (TwoDee::UI::Control* controls = overlay->GetUiContext()->GetRootControl()) AddButtons(controls, out, this);
    // When no button could be reached, the room's objects are listed instead.
    if (!out->empty()) return;
  }
  for (int i = 0; i < snapshot.RoomObjectCount(); ++i) {
    const vrask::ClassicRoomObject& thing = snapshot.RoomObject(i);
    if (thing.visible == 0 || thing.selectable == 0 || thing.name[0] == 0) continue;
    if (!allWays && waysOut_.count(thing.object) != 0) continue;
    // The casts read the fields as unsigned 16-bit numbers: one holding -1 counts as 65535.
    const float left = static_cast<uint16_t>(thing.x), top = static_cast<uint16_t>(thing.y);
    const float width = static_cast<uint16_t>(thing.width), height = static_cast<uint16_t>(thing.height);
    const float y = top + height * 0.5f;
    // The middle is tried first, then the quarters, so an object partly out of view can still be
    // aimed at. With left 100 and width 80 the tries are x 140, 120 and 160; the first in view is
    // taken, and an object with none in view is left out.
    for (float fraction : {0.5f, 0.25f, 0.75f}) {
      const float x = left + width * fraction;
      if (!overlay->IsClassicPointInView(x, y)) continue;
      qon::Vector2 at = overlay->ClassicToScreen(x, y);
      ScreenToWindow(&at.x, &at.y);
      // The object's number goes along with the point; waysOut_ is keyed by the same number.
      out->push_back({static_cast<int32_t>(std::lround(at.x)), static_cast<int32_t>(std::lround(at.y)), thing.object});
      break;
    }
  }
}

void RoomView::MenuButtons(std::vector<AimPoint>* out) {
  auto* menu = dynamic_cast<UI::MenuTask*>(TopScreen(game_));
  // A menu that is not taking input gives no points, as a click on it would do nothing useful.
  TwoDee::UI::Context* context = menu != nullptr && menu->IsInputEnabled() ? menu->GetContext() : nullptr;
  TwoDee::UI::Control* top = context != nullptr ? context->GetRootControl() : nullptr;
  if (top != nullptr) AddButtons(top, out, this);
}

void RoomView::WheelVerbs(std::vector<AimPoint>* out) {
  if (!TakesRoomInput()) return;
  UI::VraskOverlay* overlay = OverlayOf(game_);
  if (!overlay->IsWheelOpenFlag()) return;
  const uint32_t offered = overlay->GetWheelSlotMask();
  const qon::Vector2 centre = overlay->GetWheelCentre();
  const float radius = overlay->GetWheelRadius() * overlay->GetUiScale();
  float angle = overlay->GetWheelStartAngle();
  for (int slot = 0; slot < UI::VraskOverlay::kWheelSlots; ++slot) {
    // A slot not offered is skipped without moving the angle on, so the offered verbs sit side by
    // side from the start angle. With mask 5, slot 0 lies at the start angle and slot 2 one sector
    // further, not two.
    if ((offered & (1u << slot)) == 0) continue;
    float x = centre.x + std::cos(angle) * radius, y = centre.y + std::sin(angle) * radius;
    ScreenToWindow(&x, &y);
    out->push_back({static_cast<int32_t>(std::lround(x)), static_cast<int32_t>(std::lround(y))});
    angle += overlay->GetWheelSectorAngle();
  }
}

std::string RoomView::RoomAndLook() {
  if (!ClassicGameOnTop(game_)) return "";
  if (game_->IsZindleGameActive()) return "the earlier game";
  // A running blend is asked about first, since the target alone would name a look that has not
  // settled yet.
  const char* look = game_->IsArtBlendRunning()       ? "look changing"
                     : game_->GetBlendTarget() >= 1.0f ? "classic look"
                                                       : "remastered look";
  char text[64];
  std::snprintf(text, sizeof(text), "room %d, %s", static_cast<int>(game_->GetSnapshotFacts().room), look);
  return text;
}

bool RoomView::OtherGamePlays() {
  // Unlike ClassicGameShown, this does not ask for an overlay.
  return ClassicGameOnTop(game_) && game_->GetState() == kGameRunning && game_->IsZindleGameActive();
}

bool RoomView::EgoWalks() {
  if (!TakesRoomInput()) return false;
  const vrask::ClassicActorEntry* ego = vrask::ClassicFrameSnapshot::Latest().FindEgoActor();
  // A snapshot without an ego actor counts as not walking.
  return ego != nullptr && ego->animationBit1 != 0;
}

void RoomView::AfterFrame() {
  const bool earlierGame = ClassicGameOnTop(game_) && game_->IsZindleGameActive();
  // Only the first frame of the earlier game counts, and the object last aimed at is taken as what
  // led there. Later frames are ignored, since by then the aim may have moved on; 0 stands for no
  // object.
  if (earlierGame && !earlierGameSeen_ && lastAimed_ != 0) waysOut_.insert(lastAimed_);
  earlierGameSeen_ = earlierGame;
}

int32_t RoomView::ShownRoom() {
  // The result is -1 when there is no classic room to name; MonkeyGame counts only rooms above 0
  // as entered.
  if (!ClassicGameOnTop(game_) || game_->IsZindleGameActive()) return -1;
  return game_->GetSnapshotFacts().room;
}

std::string RoomView::LookAtOdds() {
  // During a blend the picture and the overlay may rightly differ, so only a settled look is
  // compared. The first test also guarantees the overlay used below.
  if (!ClassicGameShown(game_) || game_->IsArtBlendRunning()) return "";
  const bool classicLook = game_->GetBlendTarget() >= 1.0f;
  const uint32_t mode = OverlayOf(game_)->GetControlMode();
  const bool overlayClassic = (mode & UI::VraskOverlay::kClassicArt) != 0;
  // Empty means the two agree. A target of 1.0 with the kClassicArt bit clear, or a lower target
  // with it set, yields the message.
  if (classicLook == overlayClassic) return "";
  char text[200];
  std::snprintf(text, sizeof(text),
                "the %s look has settled (classic picture weight %.7f) but the overlay draws for the %s look "
                "(control mode 0x%02x)",
                classicLook ? "classic" : "remastered", game_->GetClassicPictureWeight(),
                overlayClassic ? "classic" : "remastered", static_cast<unsigned>(mode));
  return text;
}

}  // namespace monkey
